#pragma once
// The sample installation and the scratch folder of the tests, for every test
// source (the build includes this header first in each of them).
//
// The folders are named at run time by one small generated source of the
// build, not spelled into each test source as literals: a compiler cache then
// serves every test source to a fresh checkout at another path, since no
// source's compile command or text holds the checkout's path.

extern "C" const char* VeltanoTestDataDir();
extern "C" const char* VeltanoTestTmpDir();

#define VELTANO_DATA_DIR (VeltanoTestDataDir())
#define VELTANO_TEST_TMP (VeltanoTestTmpDir())
