#pragma once

namespace platform {

// Loading the font configuration (fontconfig reads its XML files and its
// caches) is most of what a program's first line of text costs. A program
// starts it on a thread of its own before it makes its application object,
// so that it runs beside the toolkit's own start, and waits for it before it
// builds its first window. Waiting without a start does nothing; the
// toolkit loads the configuration itself wherever it was not loaded.
void StartFontConfigLoad();
void WaitFontConfigLoad();

}  // namespace platform
