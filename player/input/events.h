// The player's event stream: the start of the input, GetEvent over the mouse
// and the keyboard (with the modifier taps), key bindings, putting back.
#pragma once

// The input module's defaults: no layout (KeyboardSetting 5), no code-page
// conversion, buttons in order, no double clicks, no bindings, nothing disabled.
void SetInputDefaults();

// Start-up of the input after the graphics mode is set: the mouse (arrow
// cursor, confined to the screen, in its middle, shown), the event record,
// the pending event and the layout chosen by KeyboardSetting.
void StartInput();

// Fills InputEvent with the next event, or with kind 0 when there is none.
// Never waits.
void GetEvent();
// GetEvent, then the key bindings turn a bound key into its command; command
// 177 counts only with Alt, Shift and Ctrl held.
void GetCommandEvent();
// The current event becomes the pending one (returned by the next GetEvent)
// and the current event is cleared.
void PutBackEvent();
