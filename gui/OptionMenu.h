// The option menu: a pop-up list of entries chosen from the system's menu.
#pragma once

#include "gui/CControl.h"

#include <string>
#include <vector>

// A pop-up list of entries and separators. An entry shows its text as written, whatever it
// is ("-" too): only addSeparator makes a separator. The value is the current entry's index.
class COptionMenu : public CControl {
public:
    COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
                CBitmap* backgroundWhenClicked = nullptr, long style = 0);
    ~COptionMenu() override;

    // Inserts at `index` (appends for -1 or an index past the end); false when full.
    bool addEntry(const char* text, long index = -1);
    bool addSeparator(long index = -1);
    // Sets an entry's text; false for a separator or an index out of range.
    bool setEntry(long index, const char* text);
    bool getEntry(long index, char* text) const;
    bool removeEntry(long index);
    bool removeAllEntry();
    long getNbEntries() const { return static_cast<long>(entries.size()); }
    bool isSeparator(long index) const;

    // countSeparator false: `index` counts the entries without the separators.
    bool setCurrent(long index, bool countSeparator = true);
    // The current entry (counted with or without separators); its text into `text` if given.
    long getCurrent(char* text = nullptr, bool countSeparator = true) const;

    void setNbItemsPerColumn(long count) { itemsPerColumn = count; }
    long getNbItemsPerColumn() const { return itemsPerColumn; }
    void setStyle(long newStyle)
    {
        style = newStyle;
        setDirty(true);
    }
    long getStyle() const { return style; }
    void setFontColor(const CColor& color) { fontColor = color; }
    void setBackColor(const CColor& color) { backColor = color; }
    void setFont(CFont newFont) { font = newFont; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool isTypeOf(const char* type) const override;

    static constexpr long kMaxEntries = 1024;
    static constexpr int kMaxEntryLength = 255;

private:
    struct Entry {
        std::string text;
        bool separator = false;
    };
    bool insert(Entry entry, long index);

    std::vector<Entry> entries;
    long current = 0;
    long itemsPerColumn = -1;
    long style;
    CBitmap* backgroundWhenClicked;
    CColor fontColor = kBlackCColor;
    CColor backColor = kWhiteCColor;
    CFont font = kSystemFont;
};
