// The host's dialog library: modal dialogs from resources, their items, lists
// and the system file dialog.
#pragma once

#include "host/file_system.hpp"
#include "host/resources.hpp"

#include <cstdint>

// Dialog messages that the callbacks receive.
enum QKMessage : std::int16_t {
    QK_Init = 1,        // opening
    QK_Close = 3,       // closing, after the answer that closed it
    QK_Click = 4,       // a button or list click; answering 1 closes the dialog
    QK_Change = 6,      // an item's value changed
    QK_ItemKind = 10,   // the host asks about an item
};

// Message data of a click in a list: the clicked row (from 1) and tab field.
struct QKListClickData {
    std::int16_t row;
    std::int16_t field;
};

using QKCallback = std::int16_t (*)(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                    std::intptr_t user_data, std::intptr_t msg_data);

// Runs the dialog until its callback closes it; answers the closing item, or
// 0 when the dialog could not be shown.
std::int16_t QKModalDialog(QH::Module module, std::int16_t dialog_id, QH::Module help_module, QKCallback callback,
                           std::intptr_t user_data);

namespace QK {

// A picture of the module's resources, named by its resource id.
class ResourcePicture {
public:
    ResourcePicture(QH::Module module, std::int32_t res_id) : module_(module), id_(res_id) {}
    std::int32_t GetId() const noexcept { return id_; }
    QH::Module GetModule() const noexcept { return module_; }

private:
    QH::Module module_;
    std::int32_t id_;
};

// An icon (list cells, icon items) and an image (picture items); the image
// library (QVImage) decodes their pictures.
class Icon : public ResourcePicture {
public:
    using ResourcePicture::ResourcePicture;
};

class Image : public ResourcePicture {
public:
    using ResourcePicture::ResourcePicture;
};

class SystemDialog {
public:
    virtual ~SystemDialog() = default;
    // Shows the dialog; true when the user confirmed it.
    virtual bool Invoke() = 0;
};

class FileDialog : public SystemDialog {
public:
    // Types: 0 open a file, 1 save a file, 2 choose a folder.
    enum Type : std::int32_t { OpenFile = 0, SaveFile = 1, OpenFolder = 2 };

    explicit FileDialog(std::int32_t type);
    void AddFilter(QM::FileTypeId type, std::int32_t extension_option);
    void SetTitle(const QZ::UniString& title);
    bool Invoke() override;

    std::size_t GetSelectionCount() const noexcept { return selection_.GetSize(); }
    const QF::Location& GetSelectedFile(std::size_t index) const { return selection_[index]; }
    // The chosen folder (type 2), empty when the answer was a file.
    const QF::Location& GetSelectedFolder() const noexcept { return folder_; }

private:
    std::int32_t type_;
    QZ::UniString title_;
    QZ::Array<QM::FileTypeId> filters_;
    QZ::Array<QF::Location> selection_;
    QF::Location folder_;
};

} // namespace QK

// Items of the dialog being shown (items count from 1).
void QKSetItemText(std::int16_t dialog_id, std::int16_t item, const QZ::UniString& text);
QZ::UniString QKGetItemText(std::int16_t dialog_id, std::int16_t item);
void QKSetItemValLong(std::int16_t dialog_id, std::int16_t item, std::int32_t value);
std::int32_t QKGetItemValLong(std::int16_t dialog_id, std::int16_t item);
void QKEnableItem(std::int16_t dialog_id, std::int16_t item);
void QKDisableItem(std::int16_t dialog_id, std::int16_t item);
void QKHideItem(std::int16_t dialog_id, std::int16_t item);
void QKShowItem(std::int16_t dialog_id, std::int16_t item);
bool QKIsItemEnabled(std::int16_t dialog_id, std::int16_t item);
void QKSetItemImage(std::int16_t dialog_id, std::int16_t item, const QK::Image& image);

// Lists with tab fields; rows count from 1, insert position -1 appends.
void QKListSetTabFieldCount(std::int16_t dialog_id, std::int16_t item, std::int16_t count);
void QKListSetTabFieldData(std::int16_t dialog_id, std::int16_t item, std::int16_t field, std::int16_t begin,
                           std::int16_t end, std::int16_t first_code, std::int16_t second_code, bool first_switch,
                           bool second_switch);
void QKListInsertItem(std::int16_t dialog_id, std::int16_t item, std::int16_t position);
std::int16_t QKListGetItemCount(std::int16_t dialog_id, std::int16_t item);
void QKListSetTabItemText(std::int16_t dialog_id, std::int16_t item, std::int16_t row, std::int16_t field,
                          const QZ::UniString& text);
void QKListSetTabItemIcon(std::int16_t dialog_id, std::int16_t item, std::int16_t row, std::int16_t field,
                          const QK::Icon& icon);
void QKListSelectItem(std::int16_t dialog_id, std::int16_t item, std::int16_t row);
void QKListDeselectItem(std::int16_t dialog_id, std::int16_t item, std::int16_t row);
// The first selected row, 0 when none.
std::int16_t QKListGetSelected(std::int16_t dialog_id, std::int16_t item);
