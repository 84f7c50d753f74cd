#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Value.h"

// Integer, Boolean, Enum, Set, String, Color and Double: a property whose value is one stream
// value, read through get and applied through read. Inline, since the reader and the writer
// ask it of every property they meet.
constexpr bool IsSimpleKind(PropKind kind) {
  switch (kind) {
    case PropKind::Integer:
    case PropKind::Boolean:
    case PropKind::Enum:
    case PropKind::Set:
    case PropKind::String:
    case PropKind::Color:
    case PropKind::Double:
      return true;
    case PropKind::Reference:
    case PropKind::Object:
    case PropKind::Collection:
    case PropKind::Event:
    case PropKind::Defined:
      return false;
  }
  return false;
}

// One registered persistent property, type-erased: what the reader, the writer and Assign need.
// Built by PropertyTable (PropertyTable.h); which members are set depends on kind.
struct PropInfo {
  std::string name;
  PropKind kind = PropKind::Integer;
  // Empty: always stored. Checked before anything else is asked of the property when writing.
  std::function<bool(const TPersistent&)> storedIf;

  // The simple kinds: the current value in its stream form.
  std::function<stream::Value(const TPersistent&)> get;
  // Empty when the property has no default (then it is always written).
  std::function<bool(const TPersistent&)> isDefault;
  // The simple kinds and Defined: applies a stream value; throws EReadError "Invalid property
  // value" for a value of the wrong kind or out of range.
  std::function<void(TPersistent&, const stream::Value&)> read;
  // Defined: the value to write, or nothing.
  std::function<std::optional<stream::Value>(const TPersistent&)> writeDefined;

  // Reference. setReference returns false (and changes nothing) for a component of a class the
  // property does not take.
  std::function<TComponent*(const TPersistent&)> getReference;
  std::function<bool(TPersistent&, TComponent*)> setReference;

  // Event.
  std::function<TNotifyEvent(const TPersistent&)> getEvent;
  std::function<void(TPersistent&, TNotifyEvent)> setEvent;

  // Object: the nested object (never null for a well-made class). Collection: the collection.
  // Nested objects are parts of their holder, so they are reached through a const holder too.
  std::function<TPersistent*(const TPersistent&)> getObject;
  std::function<TCollection*(const TPersistent&)> getCollection;
};

// Copies every registered property of source's class from source to dest, in writing order
// (nested objects property by property, collections with their settings and items). dest must
// be of source's class or derived from it; throws EConvertError otherwise.
void AssignProperties(const TPersistent& source, TPersistent& dest);
