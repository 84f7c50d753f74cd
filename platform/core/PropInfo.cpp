/*
 * Copies registered properties from one object to another, choosing the accessors by kind and
 * descending into nested objects.
 */
#include "platform/core/PropInfo.h"

#include "platform/core/Collection.h"
#include "platform/core/Exception.h"

void AssignProperties(const TPersistent& source, TPersistent& dest) {
  // With dest of source's class or below, source's accessors fit both; properties that only dest's
  // class adds stay untouched.
  if (!dest.InheritsFrom(source.Class()))
    throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + dest.ClassName());
  for (const PropInfo* p : source.Class().Properties()) {
    if (IsSimpleKind(p->kind)) {
      p->read(dest, p->get(source));
      continue;
    }
    switch (p->kind) {
      case PropKind::Defined:
        if (auto v = p->writeDefined(source)) p->read(dest, *v);
        break;
      case PropKind::Reference:
        p->setReference(dest, p->getReference(source));
        break;
      case PropKind::Event:
        p->setEvent(dest, p->getEvent(source));
        break;
      case PropKind::Object: {
        const TPersistent* from = p->getObject(source);
        TPersistent* to = p->getObject(dest);
        // An object shared by both sides needs no copy. The nested call checks classes again, so
        // it can throw after earlier properties were copied.
        if (from && to && from != to) AssignProperties(*from, *to);
        break;
      }
      case PropKind::Collection: {
        const TCollection* from = p->getCollection(source);
        TCollection* to = p->getCollection(dest);
        if (from && to && from != to) to->Assign(*from);
        break;
      }
      default:  // the simple kinds, above
        break;
    }
  }
}
