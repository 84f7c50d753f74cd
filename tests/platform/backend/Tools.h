#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"

// What a test of a back end needs beside the display server: the desktop's programs run as
// processes (clipboard tools, key typers, screenshots), and the back end's events pumped while
// it waits for them.
namespace backend {

// Runs a program with input on its standard input and returns its standard output, ending it
// after a few seconds. pump, when given, runs every few milliseconds meanwhile.
std::string Run(const std::vector<std::string>& argv, const std::string& input = {},
                const std::function<void()>& pump = {});
// Runs a program while the back end goes on handling its events (so the program can talk to it
// through the server); returns its standard output. Events that arrive meanwhile are appended to
// events when given.
std::string RunPumping(Backend& backend, const std::vector<std::string>& argv,
                       const std::string& input = {}, std::vector<Event>* events = nullptr);
// Starts a program in the background with input on its standard input; returns its process.
pid_t StartInBackground(const std::vector<std::string>& argv, const std::string& input);
void Stop(pid_t pid);
// Handles events until one satisfies done, or a few seconds pass, or the display is lost (a
// Quit done does not take); false then. Events already in events count.
bool PumpUntil(Backend& backend, const std::function<bool(const Event&)>& done,
               std::vector<Event>* events = nullptr);
// A command line as exec takes it, pointing into args, which must outlive it.
std::vector<char*> Argv(std::vector<std::string>& args);
// Whether a program can be found on PATH.
bool HaveProgram(const std::string& name);

}  // namespace backend
