void HideAll(array<Object@>@ objs) {
  foreach (Object@ o in objs) o.Hide(0);
  foreach (Object@ o in objs)
  {
    o.$seen = true;
  }
  foreach (Object@ o in objs) f(); foreach (Object@ o in objs) g();
}
