/*
 * Keeps the key bindings as a linked list and the disabled commands as a bit set.
 */
#include "player/input/key_bindings.h"

#include <new>

#include "platform/dos/memory_arena.h"

KeyBinding* KeyBindings = nullptr;
std::array<uint8_t, 32> DisabledCommands = {};

void ResetKeyBindings() {
  KeyBindings = nullptr;
  DisabledCommands = {};
}

bool AddKeyBinding(uint16_t command, int16_t key, KeyBinding** head) {
  void* block = AllocateMemory(sizeof(KeyBinding));
  // Leaving before the head is touched keeps the list intact.
  if (block == nullptr) return false;
  *head = new (block) KeyBinding{key, command, *head};
  return true;
}

void ClearKeyBindings(KeyBinding** head) {
  while (*head != nullptr) {
    KeyBinding* node = *head;
    *head = node->next;
    FreeMemory(node, sizeof(KeyBinding));
  }
}

bool CommandEnabled(uint16_t command) {
  // The range test comes first and guards the array index; command 177 is bit 1 of byte 22.
  return command >= 256 || (DisabledCommands[command / 8] & (1 << (command % 8))) == 0;
}

void DisableCommand(uint8_t command) { DisabledCommands[command / 8] |= 1 << (command % 8); }
