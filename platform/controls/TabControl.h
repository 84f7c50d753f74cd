#pragma once

#include <cstdint>
#include <vector>

#include "platform/wm/WinControl.h"

class TPageControl;

// One page of a page control: a container shown while its tab is the selected one. Its Caption
// is the tab's text.
class TTabSheet : public TWinControl {
  COMANDOS_CLASS(TTabSheet, TWinControl)
 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;

  // The page control it is a page of: its parent.
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* v);
  int PageIndex() const;

  void SetParent(TWinControl* parent) override;
  // A page tab named by its caption, selected while it is the active page; its action is a click
  // on its tab.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  bool DoAccessibleAction() override;

 protected:
  void TextChanged() override;

 private:
  TPageControl* pageControl_ = nullptr;
};

// A set of pages under a row of tabs, classic style: the selected tab stands raised and joins
// the page below it. A click on a tab, Ctrl+Tab and Ctrl+Shift+Tab (while the focus is inside),
// the arrows (while the tab row has the focus) and a tab caption's "&" letter select a page;
// OnChange follows every change the user makes (not those the program makes).
class TPageControl : public TWinControl {
  COMANDOS_CLASS(TPageControl, TWinControl)
 public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int i) const { return pages_[i]; }
  TTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int i);
  // The next (or previous) page after the active one, wrapping; nullptr without pages.
  TTabSheet* FindNextPage(bool goForward) const;

  // The tab of page i, in client coordinates (the selected one stands out by a little).
  gfx::Rect TabRect(int i) const;
  int TabAtPos(gfx::Point p) const;  // -1 when on no tab
  // Where the pages lie.
  gfx::Rect DisplayRect() const;

  TNotifyEvent OnChange;

  void Paint(gfx::Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  TWantKeys WantsKeys() const override { return wkArrows; }
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  bool DialogKey(std::uint16_t key, TShiftState shift) override;
  bool DialogChar(char32_t ch, TShiftState shift) override;
  void Loaded() override;
  // A page tab list whose children are all its pages, shown or not.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  void GetAccessibleChildren(std::vector<TControl*>& children) const override;

 protected:
  void Resize() override;
  void FontChanged() override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  // The user selected page: it shows, the focus follows, OnChange.
  void SelectPage(TTabSheet* page);
  int TabHeight() const;
  void PlacePages();

  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
};
