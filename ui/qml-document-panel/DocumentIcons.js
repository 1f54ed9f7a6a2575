.pragma library
.import "qrc:/assets.js" as Assets

// The picture of a document's type, by its mimeType ("doc", "pptx", ...): Word, slides, sheet,
// else PDF; the greyed variant for a document that cannot be opened.
function iconFor(mimeType, disabled) {
    if (mimeType === "doc" || mimeType === "docx")
        return disabled ? Assets.ICON_WORD_DISABLED : Assets.ICON_WORD
    if (mimeType === "ppt" || mimeType === "pptx")
        return disabled ? Assets.ICON_PPT_DISABLED : Assets.ICON_PPT
    if (mimeType === "xls" || mimeType === "xlsx")
        return disabled ? Assets.ICON_XLS_DISABLED : Assets.ICON_XLS
    return disabled ? Assets.ICON_PDF_DISABLED : Assets.ICON_PDF
}
