(x as A) as B;
x as T as U as V;
f(a as T, b) as U;
held() as Image as Video.channel = 2;
y = x as T as U;
(((x as A) as B) as C) as D;
x as T< as U;
