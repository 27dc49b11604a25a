#pragma once
// The picture combo box: a combo box whose entries also carry picture indexes and a data pointer.
// Items holds the captions (one line per entry, as for any combo box); ItemsEx gives the entries
// with their pictures and data. Entries added through Items get empty pictures and no data.
#include <memory>
#include <vector>

#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

class TComboBoxEx;

enum TComboBoxExStyle { csExDropDown, csExSimple, csExDropDownList };

class TComboExItem : public TObject {
 public:
  const AnsiString& Caption() const;
  void SetCaption(const AnsiString& caption);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  int SelectedImageIndex() const { return FSelectedImageIndex; }
  void SetSelectedImageIndex(int index);
  int OverlayImageIndex() const { return FOverlayImageIndex; }
  void SetOverlayImageIndex(int index);
  int Indent() const { return FIndent; }
  void SetIndent(int indent);
  Pointer Data = nullptr;
  // Position in the box; -1 once the entry was removed.
  int Index() const;

 private:
  friend class TComboExItems;
  explicit TComboExItem(TComboBoxEx* box) : FBox(box) {}
  void Changed() const;
  TComboBoxEx* FBox;
  int FImageIndex = -1;
  int FSelectedImageIndex = -1;
  int FOverlayImageIndex = -1;
  int FIndent = -1;
};

class TComboExItems : public TObject {
 public:
  explicit TComboExItems(TComboBoxEx* box) : FBox(box) {}
  int Count() const;
  // EInvalidOperation out of range.
  TComboExItem* ComboItems(int index) const;
  TComboExItem* Items(int index) const { return ComboItems(index); }
  TComboExItem* operator[](int index) const { return ComboItems(index); }
  TComboExItem* Add() { return Insert(Count()); }
  TComboExItem* AddItem(const AnsiString& caption, int imageIndex = -1, int selectedImageIndex = -1,
                        int overlayImageIndex = -1, int indent = -1, Pointer data = nullptr);
  TComboExItem* Insert(int index);
  void Delete(int index);
  void Clear();
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TComboExItem;
  // The entry object of a line, made when the line came through Items.
  TComboExItem* EntryOf(int index) const;
  TComboExItem* NewEntry() const;
  TComboBoxEx* FBox;
  mutable std::vector<std::unique_ptr<TComboExItem>> FEntries;
};

class TComboBoxEx : public TCustomComboBox {
 public:
  explicit TComboBoxEx(TComponent* AOwner);
  ~TComboBoxEx() override;

  TComboExItems* ItemsEx() const { return FItemsEx.get(); }
  TComboBoxExStyle Style() const;
  void SetStyle(TComboBoxExStyle style);
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* images);

 protected:
  void Notification(TComponent* component, bool inserted) override;

 private:
  friend class TComboExItem;
  std::unique_ptr<TComboExItems> FItemsEx;
  TImageList* FImages = nullptr;
};
