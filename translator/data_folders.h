// The translator's folders under the data root and the default organ
// enumeration files.
#pragma once

// Creates the data root and its folders Logs, DB, OPERATIONS, ENUMS, DVP and
// ENUMS/ORGAN (a folder that cannot be made is passed over), and, when
// ENUMS/ORGAN/organs.txt does not exist, writes the six default organ files;
// a file that cannot be written is passed over.
void CreateDataFolders();

// Makes the data folders and starts the message log. Returns 1.
int PrepareDataFolders();
