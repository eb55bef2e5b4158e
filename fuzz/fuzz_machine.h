// What the fuzz targets share: the emulated PC with a picture store, started
// once, and each input written to a file on its drive T:.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The picture store's memory in the fuzz machine, in bytes.
constexpr int32_t FuzzStoreCapacity = 70000;
// The most its overflow file may hold: a larger picture's load meets a full
// disk there, so that a picture of 32767 x 32767 pixels writes no gigabytes.
constexpr uint32_t FuzzStoreFileLimit = 256 * 1024;

// Starts the machine on the first call; later calls do nothing.
void StartFuzzMachine();

// Writes the input as T:\INPUT and returns that DOS path.
std::string WriteFuzzInput(const uint8_t* data, size_t size);

// Stops the run (a crash for libFuzzer) with the message when the condition fails.
void FuzzCheck(bool condition, const char* message);
