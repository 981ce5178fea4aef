#pragma once
// The main program's request to the fitting editor: what to do ("new", "dc", "twain"; none
// when it hands a picture on the command line) and the album category a new model goes to.
// A request is taken once: reading it takes it off the request file.
#include <string>

namespace qvfit {

struct FitRequest {
    std::string function;
    std::string category;  // empty: none
};

// The request as the request file holds it now, taken off the file.
FitRequest TakeFitRequest();

// A free name "<stem>.tjm" (numbered "<stem>-N.tjm" when taken) for a model of `picture`:
// in `category` when that is an existing folder, else in the documents folder's "Parlamo
// Model" (made when missing). Empty, with the reason in `error`, when there is none.
std::string FreeModelName(const std::string& picture, const std::string& category, std::string* error);

}  // namespace qvfit
