x as T as U;
x as 
T;
