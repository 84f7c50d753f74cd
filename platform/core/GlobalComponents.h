#pragma once

#include <string_view>

class TComponent;

// Roots of component trees that streams may refer to by name ("Form1.EditCut1"): the windows.
// A root registers itself while it exists; a component unregisters itself when it is freed.
void RegisterGlobalComponent(TComponent* c);
void UnregisterGlobalComponent(TComponent* c);
// By name, case-insensitive, in registration order. A root that is still being read
// (csLoading) is never found: its components are not set up yet.
TComponent* FindGlobalComponent(std::string_view name);
