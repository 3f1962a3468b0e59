event Door.OnMouseClick {
  $visits = $visits + 1;
  Image@ img = Scene.GetObject("Door") as Image;
  if (img !is null) self.Hide(0);
  Print("cost $5; self");
}

event Novel.OnParagraph
{
  paragraph = "[" + Novel.$name + "] " + paragraph;
}
