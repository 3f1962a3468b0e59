void f() {
    null.t;
    int x = null[0];
    null.f();
}
