void f(int x) {
    int v = -null;
    if (~null) {}
    null++;
    --null;
    -@null;
    null = x;
    array<int>@ a;
    null = a;
    null += a;
}
