#pragma once

// The record a page broadcasts to every page: code 0 hands the selection to the card
// page, code 1 to the messenger page.
struct CommunicationInfo {
    int nCode = 0;
    char* lpszModel = nullptr;
    char* lpszScript = nullptr;
    int nReserved = 0;
};
