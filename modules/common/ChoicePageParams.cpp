/*
 * Holds the six fixed choice-page descriptions, three per module, each built once as a
 * function-local static on first call and handed out by reference for the rest of the run.
 * CardChoicePage and MessengerChoicePage pick one by kind, and a kind a module has no page for
 * falls through to that module's own first page. The card and frame pages share one children list.
 * The messenger's model and script pages name their launch, create and edit children in lower
 * case.
 */
#include "modules/common/ChoicePageParams.h"

namespace modules {

namespace {

// Shared by the card and frame pages; it is copied into each page's children vector, which keeps
// pointers to these literals.
const std::vector<const char*> kCardChildren = {"Album", "ok", "cancel", "close", "www", "#www", "#head"};

}  // namespace

const ChoicePageParams& CardChoicePage(ChoiceKind kind) {
    // In this module the card and model pages turn off the hand cursor over "#" children; only the
    // script page, whose last field is true, turns it on.
    static const ChoicePageParams card{ChoiceKind::Card, "1-1.cnt", "QVZOCard_ChCard", kCardChildren,
                                       "ok", "cancel", nullptr, nullptr, nullptr, "www", nullptr, 3997,
                                       AlbumDisplay::Cards, "album-1.cnt", "toolbar_LL.cnt", AlbumRoot::Card,
                                       "parlamo_card.url", 3163, 3164, 3109, 3110, 3111, 3112, 3115, 3116, false};
    static const ChoicePageParams model{
        ChoiceKind::Model, "1-2.cnt", "QVZOCard_ChTjm",
        {"Album", "Launch", "Create", "Edit", "Ok", "Cancel", "Close", "www", "#www", "#head"},
        "Ok", "Cancel", "Launch", "Create", "Edit", "www", nullptr, 3997, AlbumDisplay::Models, "album-2.cnt",
        "toolbar_l.cnt", AlbumRoot::Model, "parlamo_tjm.url", 3166, 3164, 3109, 3110, 3111, 3112, 3115, 3116, false};
    static const ChoicePageParams script{
        ChoiceKind::Script, "1-3.cnt", "QVZOCard_ChTps",
        {"Album", "Launch", "Create", "Edit", "Ok", "Cancel", "Close", "www", "#www", "%preview", "#preview", "#head"},
        "Ok", "Cancel", "Launch", "Create", "Edit", "www", "%preview", 3997, AlbumDisplay::Scripts, "album-2.cnt",
        "toolbar_l.cnt", AlbumRoot::Script, "parlamo_tps.url", 3167, 3164, 3109, 3110, 3111, 3112, 3115, 3116, true};
    // Only Script and Model are tested, so both Card and Frame give the card page here.
    return kind == ChoiceKind::Script ? script : kind == ChoiceKind::Model ? model : card;
}

const ChoicePageParams& MessengerChoicePage(ChoiceKind kind) {
    static const ChoicePageParams frame{ChoiceKind::Frame, "2-1.cnt", "QVZOMsg_Frame", kCardChildren,
                                        "ok", "cancel", nullptr, nullptr, nullptr, "www", nullptr, 5998,
                                        AlbumDisplay::Frames, "album-1.cnt", "toolbar_LL.cnt", AlbumRoot::Frame,
                                        "parlamo_frame.url", 5093, 5096, 5077, 5078, 5079, 5080, 5082, 5083, true};
    static const ChoicePageParams model{
        ChoiceKind::Model, "1-2.cnt", "QVZOCard_ChTjm",
        {"Album", "launch", "create", "edit", "Ok", "Cancel", "Close", "www", "#www", "#head"},
        "Ok", "Cancel", "launch", "create", "edit", "www", nullptr, 5998, AlbumDisplay::Models, "album-2.cnt",
        "toolbar_l.cnt", AlbumRoot::Model, "parlamo_tjm.url", 5094, 5096, 5077, 5078, 5084, 5085, 5082, 5083, true};
    static const ChoicePageParams script{
        ChoiceKind::Script, "1-3.cnt", "QVZOCard_ChTps",
        {"Album", "launch", "create", "edit", "Ok", "Cancel", "Close", "www", "#www", "%preview", "#preview", "#head"},
        "Ok", "Cancel", "launch", "create", "edit", "www", "%preview", 5998, AlbumDisplay::Scripts, "album-2.cnt",
        "toolbar_l.cnt", AlbumRoot::Script, "parlamo_tps.url", 5095, 5096, 5077, 5078, 5084, 5085, 5082, 5083, true};
    // Anything but Script or Model, Card included, gives the frame page.
    return kind == ChoiceKind::Script ? script : kind == ChoiceKind::Model ? model : frame;
}

}  // namespace modules
