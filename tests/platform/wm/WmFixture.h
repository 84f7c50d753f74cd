/*
 * Gives window manager tests an application running on a headless backend, plus a control and a
 * form that log the input they get as short lines. A test injects input through the backend, calls
 * Settle so that the application's loop handles it, and compares the logs. Code that must run
 * inside a modal loop is queued with AtIdle before the blocking call.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

// A control that records what reaches it.
class Probe : public TWinControl {
 public:
  Probe(TWinControl* parent, gfx::Rect bounds, std::string name) : TWinControl(parent) {
    SetName(name);
    SetBoundsRect(bounds);
    SetParent(parent);
  }

  std::vector<std::string> log;
  int paints = 0;
  TWantKeys wants = 0;
  std::function<void()> onKeyDown;

  void Paint(gfx::Canvas& canvas) override {
    ++paints;
    TWinControl::Paint(canvas);
  }
  void MouseDown(TMouseButton b, TShiftState shift, int x, int y) override {
    log.push_back(std::string(shift & ssDouble ? "double " : "down ") + Button(b) + " " +
                  std::to_string(x) + "," + std::to_string(y));
  }
  void MouseMove(TShiftState, int x, int y) override {
    log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void MouseUp(TMouseButton b, TShiftState, int x, int y) override {
    log.push_back(std::string("up ") + Button(b) + " " + std::to_string(x) + "," +
                  std::to_string(y));
  }
  void DblClick() override { log.push_back("dblclick"); }
  void MouseEnter() override { log.push_back("enter"); }
  void MouseLeave() override { log.push_back("leave"); }
  void CaptureLost() override { log.push_back("capture lost"); }
  void KeyDown(std::uint16_t& key, TShiftState) override {
    log.push_back("key " + std::to_string(key));
    // Called after the key is logged, so lines that it causes follow the key's own.
    if (onKeyDown) onKeyDown();
  }
  void KeyPress(const std::string& text) override { log.push_back("char " + text); }
  TWantKeys WantsKeys() const override { return wants; }

 private:
  static const char* Button(TMouseButton b) {
    return b == TMouseButton::mbLeft ? "L" : b == TMouseButton::mbRight ? "R" : "M";
  }
};

class TestForm : public TCustomForm {
 public:
  explicit TestForm(TComponent* owner) : TCustomForm(owner) {
    // The counter lasts for the whole process, so names stay unique but differ with the tests run
    // before.
    SetName("TestForm" + std::to_string(++count_));
    SetBounds(100, 100, 400, 300);
  }
  std::vector<std::string> log;
  void KeyDown(std::uint16_t& key, TShiftState) override {
    log.push_back("form key " + std::to_string(key));
  }

 private:
  static inline int count_ = 0;
};

class WmTest : public ::testing::Test {
 protected:
  // Declared before app, which is built on it and so has to be destroyed first.
  backend::HeadlessBackend backend;
  std::unique_ptr<TApplication> app =
      std::make_unique<TApplication>(backend, "/usr/local/bin/comandos");

  // Runs the loop until it would wait with nothing to do (no timer may be armed).
  void Settle() {
    const int waits = backend.IdleWaits();
    // The cap turns a loop that never rests into a failure instead of a hang. The assertion below
    // leaves only Settle, so the calling test goes on.
    for (int i = 0; i < 100000 && backend.IdleWaits() == waits; ++i) app->HandleMessage();
    ASSERT_GT(backend.IdleWaits(), waits) << "the loop never came to rest";
  }

  // A shown main window, activated and painted.
  TestForm* ShowMain() {
    TestForm* form = nullptr;
    app->CreateForm(form);
    form->Show();
    Settle();
    return form;
  }

  // Runs fn at the next idle pass, once.
  void AtIdle(std::function<void()> fn) {
    // The handler needs its own registration, which exists only once AddIdleHandler has returned,
    // so it captures a shared holder that is filled afterwards.
    auto once = std::make_shared<Registration>();
    *once = app->AddIdleHandler([this, once, fn = std::move(fn)] {
      // Unregisters before the call, so that a modal loop started by fn does not run it again.
      once->Reset();
      fn();
    });
  }
};
