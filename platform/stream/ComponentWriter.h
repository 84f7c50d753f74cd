#pragma once

#include "platform/core/Value.h"
#include "platform/stream/ObjectSink.h"

class TComponent;

namespace stream {

// The stream object of root: its class and name, the properties that differ from their
// defaults in writing order (nested objects' as "Name.Prop", a collection's own ones before its
// items), then the entries of root.GetChildren(&root), each with its own children likewise.
// A reference names the target alone when the target is root or belongs to root, else
// "Owner.Name"; an event names the handler method bound to it.
Object WriteComponent(TComponent& root);
// The same into sink, as it is written.
void WriteComponent(TComponent& root, ObjectSink& sink);

}  // namespace stream
