// Names and descriptions of the host's error codes.
#include "support/errors.hpp"

#include <array>
#include <cstdint>

namespace {

// Ties one exact 32-bit host code to its words. find_row hands out a pointer to a row and the
// public lookups pick the field they need from it, so a new code takes a row and a new count, not
// a change in the functions.
struct error_row {
    // Unsigned because the codes have their top bit set: 0x81060001 is above the largest signed
    // 32-bit value, and a signed field would make the braced initializers below narrowing errors.
    std::uint32_t code;
    // Both texts are string literals, so the pointers that the lookups return stay valid for the
    // whole run and no caller frees them.
    const char* name;
    const char* description;
    bool api_named;   // known to api_error_name
};

// find_row scans from the top, so neither the gaps between the groups nor the smaller 0x8101 codes
// at the end matter. Codes must stay unique: the first match wins, and a later duplicate would
// never be found. A row here also takes precedence over the range texts below, which are consulted
// only when this table has no match.
constexpr error_row error_rows[] = {
    {0x81060001, "APIERR_GENERAL", "General error code.", true},
    {0x81060002, "APIERR_MEMFULL", "Insufficient memory.", true},
    {0x81060003, "APIERR_CANCEL", "The operation has been canceled by the user, in case of a long process.", true},

    {0x81060065, "APIERR_BADID", "The passed identifier is not a valid one, or valid, but not proper for the given operation.", true},
    {0x81060066, "APIERR_BADINDEX", "The passed index is out of range.", true},
    {0x81060067, "APIERR_BADNAME", "The passed name is not proper or not found in the existing list.", true},
    {0x81060068, "APIERR_BADPARS", "The passed parameters are inconsistent.", true},
    {0x81060069, "APIERR_BADPOLY", "The passed polygon cannot be interpreted.", true},
    {0x8106006A, "APIERR_BADDATABASE", "The command cannot be executed on the current database.", true},
    {0x8106006B, "APIERR_BADWINDOW", "The command cannot be executed while the current window is active.", true},
    {0x8106006C, "APIERR_BADKEYCODE", "The key code cannot be found in the listing database.", true},
    {0x8106006D, "APIERR_BADPLATFORMSIGN", "The passed platform sign is not valid.", true},
    {0x8106006E, "APIERR_BADPLANE", "The plane equation is incorrect.", true},
    {0x8106006F, "APIERR_BADUSERID", "The passed user ID (Sharework client) is not valid.", true},
    {0x81060070, "APIERR_BADVALUE", "The passed autotext value is not valid.", true},
    {0x81060071, "APIERR_BADELEMENTTYPE", "The function cannot be applied to the passed element type.", true},
    {0x81060072, "APIERR_IRREGULARPOLY", "The passed polygon or polyline is irregular. See API_RegularizedPoly.", true},

    {0x810600C9, "APIERR_NO3D", "The passed element has no 3D representation.", true},
    {0x810600CA, "APIERR_NOMORE", "No more database items can be returned.", true},
    {0x810600CB, "APIERR_NOPLAN", "There is no open project. The operation cannot be executed without an open project.", true},
    {0x810600CC, "APIERR_NOLIB", "No library was loaded. The operation cannot be executed without a loaded library. Can be returned by QLAPI_LibPart_Create.", true},
    {0x810600CD, "APIERR_NOLIBSECT", "The requested library-part section is not found.", true},
    {0x810600CE, "APIERR_NOSEL", "No selection. The operation cannot be executed without any element selected.", true},
    {0x810600CF, "APIERR_NOTEDITABLE", "The referenced element is not editable.", true},
    {0x810600D0, "APIERR_NOTSUBTYPEOF", "The specified first library part unique ID does not refer to a subtype of the second unique ID.", true},
    {0x810600D1, "APIERR_NOTEQUALMAIN", "The main GUID parts of the specified two library part unique IDs are not equal.", true},
    {0x810600D2, "APIERR_NOTEQUALREVISION", "The main GUID parts of the specified two library part unique IDs are equal but their revision IDs differ.", true},
    {0x810600D3, "APIERR_NOSHAREWORKPROJECT", "There is no open project, or not in Sharework mode.", true},

    {0x810600DC, "APIERR_NOUSERDATA", "The element has no user data attached by this plug-in.", true},
    {0x810600DD, "APIERR_MOREUSER", "The user data cannot be modified because it is used by more plug-ins.", true},
    {0x810600DE, "APIERR_LINKEXIST", "The link already exists.", true},
    {0x810600DF, "APIERR_LINKNOTEXIST", "The link does not exist.", true},
    {0x810600E0, "APIERR_WINDEXIST", "The window to be opened already exists.", true},
    {0x810600E1, "APIERR_WINDNOTEXIST", "The referenced window does not exist.", true},
    {0x810600E2, "APIERR_UNDOEMPTY", "No undoable entry has got into the undo queue.", true},
    {0x810600E3, "APIERR_REFERENCEEXIST", "The reference already exists.", true},
    {0x810600E4, "APIERR_NAMEALREADYUSED", "The resulting name is already in use.", true},

    {0x8106012D, "APIERR_ATTREXIST", "The attribute already exists.", true},
    {0x8106012E, "APIERR_DELETED", "Reference to a deleted, purged or non-existent database item.", true},
    {0x8106012F, "APIERR_LOCKEDLAY", "The referenced layer is locked.", true},
    {0x81060130, "APIERR_HIDDENLAY", "The referenced layer is hidden.", true},
    {0x81060131, "APIERR_INVALFLOOR", "The passed floor index is out of range.", true},
    {0x81060132, "APIERR_NOTMINE", "The database item is not in the user's workspace.", true},
    {0x81060133, "APIERR_NOACCESSRIGHT", "Can\u2019t access / create / modify / delete an item in a sharework server.", true},
    {0x81060134, "APIERR_BADPROPERTY", "The property for the passed definition cannot be set for the element.", false},
    {0x81060135, "APIERR_BADCLASSIFICATION", "Cannot set the classification of an element to the passed item.", false},

    {0x81060191, "APIERR_MODULNOTINSTALLED", "The referenced plug-in is not installed.", true},
    {0x81060192, "APIERR_MODULCMDMINE", "The target plug-in is the caller one.", true},
    {0x81060193, "APIERR_MODULCMDNOTSUPPORTED", "The referenced command is not supported by the target plug-in.", true},
    {0x81060194, "APIERR_MODULCMDVERSNOTSUPPORTED", "The requested command version is newer than the version the target plug-in supports.", true},
    {0x81060195, "APIERR_NOMODULEDATA", "No custom data section is saved into the project file identified by the plug-in. See QLAPI_ModulData_Get.", true},

    {0x810601F5, "APIERR_PAROVERLAP", "Overlapping paragraphs in the paragraph list of a text element.", true},
    {0x810601F6, "APIERR_PARMISSING", "Missing characters in a paragraph of a text element.", true},
    {0x810601F7, "APIERR_PAROVERFLOW", "A paragraph of a text element reaches beyond the text.", true},
    {0x810601F8, "APIERR_PARIMPLICIT", "The content string of a text element contains an implicit line break.", true},

    {0x810601FE, "APIERR_RUNOVERLAP", "Overlapping runs in a paragraph of a text element.", true},
    {0x810601FF, "APIERR_RUNMISSING", "Missing characters in a run of a text element.", true},
    {0x81060200, "APIERR_RUNOVERFLOW", "A run of a text element reaches beyond its paragraph.", true},
    {0x81060201, "APIERR_RUNIMPLICIT", "The style of a run contradicts the style of its paragraph.", true},
    {0x81060202, "APIERR_RUNPROTECTED", "Attempt to overwrite a protected autotext run. See APIAny_SetAnAutoTextID.", true},

    {0x81060208, "APIERR_EOLOVERLAP", "Overlapping line ends in a paragraph of a text element.", true},

    {0x81060212, "APIERR_TABOVERLAP", "Overlapping tabulators in a paragraph of a text element.", true},

    {0x81060385, "APIERR_NOTINIT", "The command needs initialization by an other API call.", true},
    {0x81060386, "APIERR_NESTING", "The API function is not reentrant. Nesting occurred.", true},
    {0x81060387, "APIERR_NOTSUPPORTED", "The command is not supported by the server application. It is not environment dependent. The server application cannot execute the command generally.", true},
    {0x81060388, "APIERR_REFUSEDCMD", "The passed identifier is not subject to the operation. Can be returned by QLAPI_Element_Trim_Elements.", true},
    {0x81060389, "APIERR_REFUSEDPAR", "The command cannot be executed with the passed parameters.", true},
    {0x8106038A, "APIERR_READONLY", "The specified location is read - only. Can be returned by QLAPI_LibPart_Create.", true},
    {0x8106038B, "APIERR_SERVICEFAILED", "The invoked Sharework service has failed.", true},
    {0x8106038C, "APIERR_COMMANDFAILED", "The invoked undoable command threw an exception. Can be returned by QLAPI_CallUndoableCommand.", true},
    {0x8106038D, "APIERR_NEEDSUNDOSCOPE", "The called command should be encapsulated in a QLAPI_CallUndoableCommand scope.", true},

    {0x810603E9, "APIERR_MISSINGCODE", "The function is not implemented yet. Can be returned by QLAPI_ModulData_Store.", true},
    {0x810603EA, "APIERR_MISSINGDEF", "The originating library part file is missing. The document is still valid, but the element cannot be modified.", true},
    {0x810603EB, "APIERR_BADCLASSIFICATIONFORATTR", "APIERR_BADCLASSIFICATIONFORATTR", false},

    {0x81010100, "FileNotFound", "File is not found, connection failed.", false},
    {0x81010101, "NotAFile", "Not a file was specified, connection failed.", false},
    {0x81010102, "AccessDenied", "Access to file or file data is denied.", false},
    {0x81010103, "CreationError", "Creation of the file is failed.", false},
    {0x81010104, "NoMoreOSFile", "File can not be opened because there is no free OS handle.", false},
    {0x81010105, "IllegalPosition", "Illegal file position was specified.", false},
    {0x81010106, "InvalidTime", "Invalid time is encountered.", false},
};
// Stops the build when a row is lost or added by accident; the number has to change together with
// the table. It checks the count only, not the codes or texts.
static_assert(std::size(error_rows) == 81);

struct error_range {
    const char* name;
    const char* description;
};

// The file-system library's ranges of 256 codes each, from 0x81010000.
constexpr std::uint32_t range_base = 0x81010000;
// A range spans the values of a code's low byte: 0x81010100 to 0x810101FF share one entry, and
// 0x81010200 starts the following one.
constexpr std::uint32_t range_width = 0x100;
// The position is the mapping: entry k stands for the codes from range_base + k * 0x100, so an
// entry inserted or removed in the middle would shift the names of all later ranges. The ten
// entries cover 0x81010000 to 0x810109FF.
constexpr error_range error_ranges[] = {
    {"LocationErrors", "Unknown LocationErrors"},
    {"FileErrors", "Unknown FileErrors"},
    {"FolderErrors", "Unknown FolderErrors"},
    {"FileSystemErrors", "Unknown FileSystemErrors"},
    {"TreeEnumeratorErrors", "Unknown TreeEnumeratorErrors"},
    {"RelativeLocationErrors", "Unknown RelativeLocationErrors"},
    {"TypeErrors", "Unknown TypeErrors"},
    {"URLErrors", "Unknown URLErrors"},
    {"ZipErrors", "Unknown ZipErrors"},
    {"CodeChannelErrors", "Unknown CodeChannelErrors"},
};

// Serves codes below the first range as well as codes past the last. Being of the same type as the
// table entries, it spares the callers of find_range a null check.
constexpr error_range unknown_code{"UNKNOWN???", "This error code is not in the collection"};

// Looks for an exact match and answers nullptr when there is none, which a caller must test before
// reading a field.
const error_row* find_row(host_error code)
{
    // Compares bit patterns, whatever the sign of host_error: -39, for example, becomes
    // 0xFFFFFFD9, which matches no row.
    const auto bits = static_cast<std::uint32_t>(code);
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would dangle.
    for (const error_row& row : error_rows)
        if (row.code == bits) return &row;
    return nullptr;
}

const error_range& find_range(host_error code)
{
    const auto bits = static_cast<std::uint32_t>(code);
    // Keeps the unsigned subtraction below from wrapping around; a code of 0 leaves here.
    if (bits < range_base) return unknown_code;
    // The division drops the low byte: 0x81010107 has no row, gives 0x107 / 0x100 = 1 and so
    // becomes "FileErrors". 0x81010A00 gives 10, one past the last entry, and 0x81060074 gives
    // 0x500, so both end as unknown.
    const std::uint32_t k = (bits - range_base) / range_width;
    // k is unsigned, so this one comparison bounds the index. Both branches are constants of the
    // same type with static storage, hence the returned reference names the object itself and not
    // a temporary.
    return k < std::size(error_ranges) ? error_ranges[k] : unknown_code;
}

} // namespace

const char* api_error_name(host_error code)
{
    const error_row* row = find_row(code);
    return row != nullptr && row->api_named ? row->name : "???";
}

// Follows the same lookup order as error_description_text, so for one code the name and the
// description come from the same row or range. A change to the order in one has to be made in the
// other.
const char* error_code_name(host_error code)
{
    const error_row* row = find_row(code);
    return row != nullptr ? row->name : find_range(code).name;
}

// 0x81010207 has no row, falls into range 2 and gives "Unknown FolderErrors" here and
// "FolderErrors" from error_code_name. For 0x810603EB the row's description is the name itself, so
// both answer the same text.
const char* error_description_text(host_error code)
{
    const error_row* row = find_row(code);
    return row != nullptr ? row->description : find_range(code).description;
}
