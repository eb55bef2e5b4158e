// Keys bound to commands: a list of bindings searched from its head, and the
// set of disabled commands.
#pragma once

#include <array>
#include <cstdint>

struct KeyBinding {
  int16_t key = 0;
  uint16_t command = 0;
  KeyBinding* next = nullptr;
};

// The list GetCommandEvent searches; nullptr when empty.
extern KeyBinding* KeyBindings;

// Commands 0 to 255 that are disabled: bit n mod 8 of byte n div 8.
extern std::array<uint8_t, 32> DisabledCommands;

// Start-up step: no bindings, no command disabled. The bindings' arena
// memory goes with the arena's own start.
void ResetKeyBindings();

// Pushes a binding at the head of the list, in conventional memory; false
// (and the list unchanged) when no memory is left.
bool AddKeyBinding(uint16_t command, int16_t key, KeyBinding** head);
// Frees the list's nodes; the head becomes nullptr.
void ClearKeyBindings(KeyBinding** head);

// Commands 256 and above are always enabled.
bool CommandEnabled(uint16_t command);
void DisableCommand(uint8_t command);
