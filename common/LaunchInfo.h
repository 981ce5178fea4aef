#pragma once

// A page's request for one of the outside editors. The pointers may be null.
struct QVZOLAUNCHINFO {
    char* lpszModel = nullptr;
    char* lpszScript = nullptr;
    char* lpszImport = nullptr;
    char* lpszCategory = nullptr;
    int nFunction = 0;
};
