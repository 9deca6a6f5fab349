// What a test finds cut off in a shown dialog: labels, check boxes and
// radio buttons on their rendered image (a text that does not fit runs into
// the control's edge), wrapped labels by the height of their lines, buttons,
// read-only fields and group box titles by the width of their text.
#pragma once
#include <string>
#include <vector>

class QWidget;

namespace platform {

// Every text of the shown dialog that is cut off, named by control.
std::vector<std::string> ClippedTexts(QWidget& dialog);

}  // namespace platform
