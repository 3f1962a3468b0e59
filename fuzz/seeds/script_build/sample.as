// The night page: the nights are counted in a story variable.
event Stars.OnEnter {
    Novel["visits"] += 1;
    Print("Nights under the stars: " + Novel["visits"].AsString());
}

// The lantern counts the clicks it got (a variable of its own), fades out and scatters
// sparkles made at run time, as many as the options screen's slider asks for.
event NightLantern.OnMouseClick {
    sender["visits"] += 1;
    Print("The lantern was touched " + sender["visits"].AsString() + " time(s)");
    sender.Hide(0.5);
    const int sparkles = Novel["sparkles"].AsInt();
    for (int i = 0; i < sparkles; ++i) {
        Image@ spark = cast<Image>(Scene.CreateObjectByType("Image"));
        if (spark is null) break;
        spark.SetTexture("star");
        spark.size = Vector2(24, 24);
        spark.pivot = Vector2(12, 12);
        spark.position = Vector2(388 + rand(120) - 60, 340 + rand(120) - 60);
        spark.Destroy(1.5);
    }
}

event NightStar.OnMouseClick {
    Image@ star = cast<Image>(sender);
    if (star !is null) star.SetTexture(star.GetTexture() == "star" ? "glow" : "star");
}

event NightOptions.OnMouseClick {
    Novel.OpenScreen("Options");
}

// The options screen's slider: whole sparkles only, so its text shows a whole number.
void SetSparkles(int count) {
    Novel["sparkles"] = count;
}
