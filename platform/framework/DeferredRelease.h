// A control that frees itself on CM_RELEASE (a form, a panel closed for good) asks here first:
// while a nested loop runs, the free waits until the outermost loop has returned, for a loop
// below may still use the control.
#pragma once

class TWinControl;

// True when the free was deferred (the caller must not free now).
bool DeferReleaseInLoops(TWinControl* Control);
