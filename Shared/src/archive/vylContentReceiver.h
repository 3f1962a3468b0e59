// The story side of loading a content archive. The story application implements it; the
// content loader (vylContentLoader) calls it in this order while it reads an archive, so the
// story layer sees the parts of "index.xml" without knowing where the archive came from.
// Each call must leave the cursor on the element it was given.
#pragma once

class qrXML;

class vylContentReceiver {
public:
    virtual ~vylContentReceiver() = default;
    // Before the archive is opened: no current page, the stage emptied, loaded assets dropped.
    virtual void ClearContent() = 0;
    // The project part of the index and its "Story" element; the cursor on the index's root.
    virtual void ReadProject(qrXML& root) = 0;
    // The "Resources" list, after the archive's own assets were catalogued; the cursor on
    // "Resources". Not called when the index has none.
    virtual void ReadResources(qrXML& resources) = 0;
    // Last: the scripts and the first page; the cursor on the index's root.
    virtual void FinishContent(qrXML& root) = 0;
};
