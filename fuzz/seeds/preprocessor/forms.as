#include "lib"
Scene@ s = Scene;
Text@ t = cast<Text>(s.GetObject("t"));
x = objs[0].$hp + self.$hp;
