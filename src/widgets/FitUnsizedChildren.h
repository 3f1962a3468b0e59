// Lets the parts of a composite widget fill it: children whose definitions gave no size take
// the whole of their parent.
#pragma once

class qrObject;

// Every child whose size was never given (no "size" in its XML, no relative size) gets the
// relative size 100% x 100%, resolved at once. Null does nothing.
void FitUnsizedChildren(qrObject* object);
