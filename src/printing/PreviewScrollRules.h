#pragma once

// How the preview window's scroll bars follow the sheet and the page count.
namespace PreviewScrollRules {

struct ViewportBar {
    bool Enabled = false; // a disabled bar keeps its range and value
    int Maximum = 0;      // twips the sheet reaches beyond the viewport
    int LargeStep = 1;
};

// sheetLength and viewportLength in twips along one axis.
ViewportBar ForViewport(double sheetLength, double viewportLength);

struct PageBar {
    bool Enabled = false;
    int Minimum = 1;
    int Maximum = 2;
    int Value = 1;
};

PageBar ForPages(int pageCount, int shownPage);

} // namespace PreviewScrollRules
