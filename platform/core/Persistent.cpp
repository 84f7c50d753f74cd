/*
 * Supplies the root class's registration and the fallback for assignment.
 */
#include "platform/core/Persistent.h"

#include "platform/core/ClassInfo.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"

const ClassInfo& TPersistent::StaticClass() {
  // Registered on the first call, so a derived class registering earlier in static initialisation
  // still gets a ready parent.
  static const ClassInfo& info = ClassBuilder("TPersistent", nullptr).Register();
  return info;
}

[[maybe_unused]] static const ClassInfo& comandosRegisteredTPersistent = TPersistent::StaticClass();

const std::string& TPersistent::ClassName() const {
  return Class().Name();
}

bool TPersistent::InheritsFrom(const ClassInfo& c) const {
  return Class().InheritsFrom(c);
}

void TPersistent::Assign(const TPersistent& source) {
  // The source gets its turn here; unless it overrides AssignTo, the call ends in the exception
  // below.
  source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& dest) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}
