/*
 * Defines the error hierarchy: a message held in the base class, and a kind name that each derived
 * class overrides. A handler for a base catches everything below it, so EReadError is also caught
 * as EFilerError, EStreamError or Exception.
 */
#pragma once

#include <exception>
#include <string>

// Errors carry the message shown to the user; KindName() is the name of the error's kind as the
// last-resort box reports it ("EReadError").
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  // The pointer refers to message_, so it is valid only as long as the exception object.
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* KindName() const { return "Exception"; }

 private:
  std::string message_;
};

// Inherits the base's constructors, so each kind is built from a message, and #Name makes the
// class name its KindName().
#define COMANDOS_EXCEPTION(Name, Base)                      \
  class Name : public Base {                                \
   public:                                                  \
    using Base::Base;                                       \
    const char* KindName() const override { return #Name; } \
  }

// A base must be declared before the kinds derived from it.
COMANDOS_EXCEPTION(EStreamError, Exception);
COMANDOS_EXCEPTION(EFilerError, EStreamError);
COMANDOS_EXCEPTION(EReadError, EFilerError);
COMANDOS_EXCEPTION(EWriteError, EFilerError);
COMANDOS_EXCEPTION(EClassNotFound, EFilerError);
COMANDOS_EXCEPTION(EFOpenError, EStreamError);
COMANDOS_EXCEPTION(EFCreateError, EStreamError);
COMANDOS_EXCEPTION(EComponentError, Exception);
COMANDOS_EXCEPTION(EInvalidOperation, Exception);
COMANDOS_EXCEPTION(EConvertError, Exception);
COMANDOS_EXCEPTION(EOutOfResources, Exception);
COMANDOS_EXCEPTION(EActionError, Exception);
COMANDOS_EXCEPTION(EResNotFound, Exception);
