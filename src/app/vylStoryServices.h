// The story's process-wide services (its registries, managers and notifiers, each a
// qrSingleton) have one owner: the story application, which shuts them down here when it goes;
// tests that make them shut them down the same way.
#pragma once

class vylStoryServices {
public:
    // Destroys every story service that exists, in one fixed order; a service asked for
    // afterwards is made afresh.
    static void ShutDown();
};
