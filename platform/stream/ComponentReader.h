#pragma once

#include "platform/core/Value.h"

class TComponent;

namespace stream {

// Reads object into root, an existing component (the window being constructed, or the command
// manager reading its layout file):
//   - the object's name becomes root's name (when given); its class name is not checked, since
//     what is read into is already there;
//   - every nested entry is created as a component of its class, owned by root, when it is
//     reached, or reuses the component of root of that name and class if there is one; each
//     gets SetParentComponent(the component of the enclosing entry) before its properties;
//   - properties are applied in stored order, dotted names through nested objects and
//     collections; a collection read replaces its items;
//   - references are resolved once the whole object has been read: "Name" is root itself or a
//     component of root (or else a global root), "Owner.Name" a component of the global root
//     (or of root's component) of that name;
//   - then Loaded runs on root first, then on every other component right after those nested
//     in it, in stored order.
//
// Errors: EClassNotFound "Class X not found"; EReadError "Error reading Obj.Prop: Property Prop
// does not exist", "Error reading Obj.Prop: Invalid property value" and the like for a property
// that cannot be applied. On failure the properties applied so far keep their values, the
// components this read created are freed, no reference is resolved, no Loaded runs and nothing
// is left in the loading state.
//
// Returns whether every reference read was set: false when one named no component, or one of a
// class its property does not take, and was left as it was.
bool ReadComponent(const Object& object, TComponent& root);

}  // namespace stream
