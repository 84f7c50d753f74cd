#pragma once

#include <string_view>

#include "platform/core/Value.h"

namespace stream {

// Takes an object as it is written, in stream order, so that it can be encoded as it comes
// instead of being built as a tree first:
//   BeginObject, then its properties (AddProperty, or BeginCollection, items each between
//   BeginItem and EndItem with their properties, EndCollection), EndProperties, then its
//   children likewise, EndObject.
// header and item carry their own fields only (no properties, children). Names and values stay
// the caller's: a sink that keeps them copies them.
class ObjectSink {
 public:
  virtual ~ObjectSink() = default;

  virtual void BeginObject(Object header) = 0;
  virtual void AddProperty(std::string_view name, const Value& value) = 0;
  virtual void BeginCollection(std::string_view name) = 0;
  virtual void BeginItem(CollectionItem item) = 0;
  virtual void EndItem() = 0;
  virtual void EndCollection() = 0;
  virtual void EndProperties() = 0;
  virtual void EndObject() = 0;
};

}  // namespace stream
