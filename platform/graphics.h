// The 16-colour graphics library of the emulated PC with its built-in EGA/VGA
// driver: 640 x 350 and 640 x 480 in 16 colours, drawn through the planes.
#pragma once

#include <cstdint>

enum class GraphDriver { Ega, Vga };
constexpr int GraphOk = 0;

// Sets the mode (EGA 640 x 350 or VGA 640 x 480, 16 colours); the result is
// GraphOk or a negative library error, which GraphResult also returns.
int InitGraph(GraphDriver driver);
int GraphResult();
void CloseGraph();           // back to the text screen
bool InGraphicsMode();
int GetMaxX();
int GetMaxY();
