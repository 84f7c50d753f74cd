#pragma once

#include <string>

class ClassInfo;

// The root of everything the stream reads and writes. Every class that appears in a stream
// declares itself with COMANDOS_CLASS and registers its persistent properties once
// (PropertyTable.h).
class TPersistent {
 public:
  virtual ~TPersistent() = default;

  static const ClassInfo& StaticClass();
  virtual const ClassInfo& Class() const { return StaticClass(); }
  const std::string& ClassName() const;
  bool InheritsFrom(const ClassInfo& c) const;

  // What holds this object: a component's owner, a collection's holder, an item's collection.
  virtual TPersistent* GetOwner() const { return nullptr; }

  // Copies the persistent state of source; throws EConvertError ("Cannot assign a %s to a %s")
  // when neither side knows how.
  virtual void Assign(const TPersistent& source);

 protected:
  virtual void AssignTo(TPersistent& dest) const;
};

// In the body of a class that has its own class information.
#define COMANDOS_CLASS(Self, Base)          \
 public:                                    \
  using Inherited = Base;                   \
  using OwnClass = Self;                    \
  static const ClassInfo& StaticClass();    \
  const ClassInfo& Class() const override { \
    return StaticClass();                   \
  }                                         \
                                            \
 private:
