foreach (foreach in x in event x.OnMouseClick)
{
}
