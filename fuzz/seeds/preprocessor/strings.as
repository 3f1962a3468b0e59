Scene.CreateObjectFromVYM("<Group name='x' size='5,5'/>", Scene.GetLayer('HUD'));
Print("a;b \" $v", '"', self.x); // don't
s = """a "b"
$v self"""; names["a b"].$v = Scene.GetObject("a(b") as Image;
/* it's */ foreach (Object@ o in objs) Log("{a;b}");
