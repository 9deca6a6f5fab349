// The protocol library's imports, as a host links them (libNuvor.so, C
// linkage). Texts are code page 1251.
#pragma once

extern "C" {
// The algorithm's name, a static text of the library.
const char* GetAlgName();
// Hands the host service `number` (1 to 22) to the library; NULL takes it
// back. Other numbers change nothing. Always 0; the third argument is unused.
int SetAddData(int number, void* pointer, int unused);
// Runs the protocol's entry block; returns when it has ended.
int vkhod();
}
