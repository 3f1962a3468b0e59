void f() { auto b = true < false; }
const bool night = true;
auto late = night >= false;
