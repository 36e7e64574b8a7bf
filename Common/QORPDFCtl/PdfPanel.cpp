#include "Common/QORPDFCtl/PdfPanel.h"

#include <algorithm>
#include <cmath>

#include "Common/QORLIB/clsQORLibrary.h"
#include "Common/QORLinksCtl/QORLinks.h"
#include "Common/QORPDFCtl/QORPdfCtl4Strings.h"
#include "Common/QORPDFLib/QORPdfServ4Errors.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Picture.h"
#include "Platform/Forms/PropertyBag.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace qorpdfctl {
namespace {

constexpr const char* kAppTitle = "QORPdfCtl4";

rt::Ref<qorlib::_clsQORLibrary> library() {
  return rt::queryInterface<qorlib::_clsQORLibrary>(rt::GlobalObject(qorlib::kProgIdQORLibrary));
}

}  // namespace

PdfPanel::PdfPanel(const char* version) : version_(version) {
  front_ = rt::queryInterface<pdfserv::_clsQORPdfFront>(rt::CreateObject(pdfserv::kProgIdQORPdfFront));
  front_->put_DrumethVersion(version_);
}

PdfPanel::~PdfPanel() = default;

void PdfPanel::placeGrid(forms::Frame& frame, int32_t left, int32_t top, int32_t width, int32_t height,
                         int16_t captionWidth, int16_t textWidth) {
  // The settings a designer stored for the panels' grid.
  rt::Ref<forms::PropertyBag> bag = rt::make<forms::PropertyBag>();
  for (const char* off : {"VisibleButtons", "VisibleButtonAdd", "VisibleButtonDelete", "VisibleButtonDeleteAll",
                          "VisibleButtonMove", "VisibleTitle", "AutoCaptionSeq", "Sorted"}) {
    bag->WriteProperty(off, rt::Variant(false));
  }
  for (const char* on : {"VisibleCaptionColumn", "FillToMaxRows", "Enabled"}) bag->WriteProperty(on, rt::Variant(true));
  bag->WriteProperty("MaxLinks", rt::Variant(int16_t{4}));
  bag->WriteProperty("TextConstantMaxLength", rt::Variant(int16_t{254}));
  bag->WriteProperty("MenuCustom", rt::Variant(""));
  bag->WriteProperty("LinkCaptionWidth", rt::Variant(captionWidth));
  bag->WriteProperty("LinkTextWidth", rt::Variant(textWidth));
  bag->WriteProperty("LinkCaption", rt::Variant("LinkCaption"));
  bag->WriteProperty("LinkText", rt::Variant("LinkText"));
  PDFHeaderLinks = &forms::siteUserControl(*this, qorlinks::kProgIdQORLinks, "PDFHeaderLinks", bag.get(), &frame);
  PDFHeaderLinks->Move(left, top, width, height);
  grid_ = rt::Ref<rt::Object>(PDFHeaderLinks);

  auto sink = rt::make<qorlinks::QORLinksEvents>();
  sink->Change = [this] { RaiseChange(); };
  rt::queryInterface<qorlinks::_QORLinks>(grid_)->Advise(sink);
}

void PdfPanel::wireCommon(bool withArrowKeys) {
  txtConfidenceThreshold->setMaxLength(3);
  txtConfidenceThreshold->setText("95");
  txtConfidenceThreshold->setTag(kImageOnlyTag);
  spnConfidenceThreshold->setBuddyControl(txtConfidenceThreshold);
  spnConfidenceThreshold->setBuddyProperty("Text");
  spnConfidenceThreshold->setSyncBuddy(true);
  spnConfidenceThreshold->setMin(1);
  spnConfidenceThreshold->setMax(100);
  spnConfidenceThreshold->setIncrement(1);
  spnConfidenceThreshold->setValue(95);

  txtConfidenceThreshold->KeyPress = [this](int16_t& k) { threshold_KeyPress(k); };
  txtConfidenceThreshold->Change = [this] { threshold_Change(); };
  if (withArrowKeys) txtConfidenceThreshold->KeyDown = [this](int16_t& k, int16_t) { threshold_KeyDown(k); };
  txtConfidenceThreshold->LostFocus = [this] { threshold_LostFocus(); };
  changeOnClick({chkLowOcrConfidence, chkWordNotInDictionary, chkLowFontConfidence});
  cmdRestoreDefaults->Click = [this] { restoreDefaults(); };
  Show = [this] { setEnabledState(front_->get_Enabled()); };
}

void PdfPanel::placeAboutIcon(int32_t left, int32_t top) {
  picABoutBoxIcon->Move(left, top, 480, 480);
  picABoutBoxIcon->setVisible(false);
  picABoutBoxIcon->setPicture(rt::make<forms::Picture>(forms::pictureType::Icon, 32, 32, "qorpdf-icon"));
}

void PdfPanel::changeOnClick(std::initializer_list<forms::CheckBox*> boxes) {
  for (forms::CheckBox* c : boxes) c->Click = [this] { RaiseChange(); };
}

void PdfPanel::setCaptions(std::span<const std::pair<forms::Control*, int32_t>> captions) {
  for (const auto& [control, id] : captions) rt::setProperty(control, "Caption", rt::Variant(strings().load(id)));
}

void PdfPanel::fillList(forms::ComboBox& list, int32_t firstTextId, std::span<const int32_t> numbers) {
  int32_t id = firstTextId;
  for (int32_t n : numbers) {
    list.AddItem(strings().load(id++));
    list.setItemData(list.NewIndex(), n);
  }
}

// ---- Events ----

void PdfPanel::RaiseChange() {
  if (loading_) return;
  std::vector<rt::Variant> none;
  events_.fire([&](rt::Object& sink) { sink.invoke(eventid::Change, rt::InvokeKind::Method, none); });
}

void PdfPanel::raiseError(int32_t errNum, const std::string& errMsg, const std::string& sourceFile) {
  // What the host writes into the arguments is not used.
  rt::Variant n(errNum), msg(errMsg), file(sourceFile), line(int16_t{0}), reRaise(false), display(true);
  std::vector<rt::Variant> args{rt::Variant::byRef(n),    rt::Variant::byRef(msg),     rt::Variant::byRef(file),
                                rt::Variant::byRef(line), rt::Variant::byRef(reRaise), rt::Variant::byRef(display)};
  events_.fire([&](rt::Object& sink) { sink.invoke(eventid::Error, rt::InvokeKind::Method, args); });
}

TextError& PdfPanel::textError() {
  if (!textError_) textError_ = rt::make<TextError>();
  return *textError_;
}

// ---- The grid ----

rt::Variant PdfPanel::gridCall(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant> args) {
  return grid_->invoke(dispid, kind, args);
}

void PdfPanel::setGridEnabled(bool on) {
  gridCall(qorlinks::dispid::Enabled, rt::InvokeKind::PropertyPut, {rt::Variant(on)});
}

void PdfPanel::gridInit(orvane::ReleaseSetupData* rd) {
  gridCall(qorlinks::dispid::Init, rt::InvokeKind::Method, {rt::Variant(rt::Ref<rt::Object>(rd))});
  gridCall(qorlinks::dispid::VisibleButtons, rt::InvokeKind::PropertyPut, {rt::Variant(false)});
  gridCall(qorlinks::dispid::VisibleScrollBar, rt::InvokeKind::PropertyPut, {rt::Variant(false)});
  gridCall(qorlinks::dispid::Refresh, rt::InvokeKind::Method);
}

void PdfPanel::fillHeaderRows() {
  gridCall(qorlinks::dispid::RemoveAll, rt::InvokeKind::Method);
  const std::pair<rt::Ref<qorlib::_QORLink>, int32_t> rows[] = {
      {front_->get_TitleHeaderLink(), text::HeaderTitle},
      {front_->get_SubjectHeaderLink(), text::HeaderSubject},
      {front_->get_AuthorHeaderLink(), text::HeaderAuthor},
      {front_->get_KeywordsHeaderLink(), text::HeaderKeywords},
  };
  for (const auto& [link, caption] : rows) {
    gridCall(qorlinks::dispid::Add, rt::InvokeKind::Method,
             {rt::Variant(link->get_Source()), rt::Variant(link->get_SourceType()), rt::Variant(link->get_Destination()),
              rt::Variant(strings().load(caption))});
  }
  gridCall(qorlinks::dispid::Refresh, rt::InvokeKind::Method);
}

void PdfPanel::readHeaderRows() {
  const std::pair<rt::Ref<qorlib::_QORLink>, int16_t> rows[] = {
      {front_->get_AuthorHeaderLink(), 2},
      {front_->get_TitleHeaderLink(), 0},
      {front_->get_SubjectHeaderLink(), 1},
      {front_->get_KeywordsHeaderLink(), 3},
  };
  for (const auto& [link, row] : rows) {
    rt::Variant v = gridCall(qorlinks::dispid::Link, rt::InvokeKind::PropertyGet, {rt::Variant(row)});
    auto record = rt::queryInterface<qorlib::_QORLink>(v.asObject());
    link->put_SourceType(record->get_SourceType());
    link->put_Source(record->get_Source());
    link->put_Destination(record->get_Destination());
  }
}

// ---- The settings protocol ----

void PdfPanel::loadSetup(orvane::ReleaseSetupData* rd) {
  if (!rd) rt::raise(rt::err::ObjectNotSet);
  front_->SetupLoad(rd->CustomProperties().get(), rd->Links().get(), nullptr);
}

void PdfPanel::showThreshold() { txtConfidenceThreshold->setText(std::to_string(front_->get_ConfidenceThreshold())); }

void PdfPanel::storeThreshold() {
  front_->put_ConfidenceThreshold(rt::CInt(rt::Variant(numberOf(txtConfidenceThreshold->Text()))));
}

void PdfPanel::applyEnabled(bool b, bool imageOnly) {
  for (const rt::Ref<forms::Control>& c : std::vector<rt::Ref<forms::Control>>(controls())) {
    try {
      const bool isGrid = c.get() == PDFHeaderLinks;
      auto enable = [&](bool on) {
        if (isGrid) {
          setGridEnabled(on);
        } else {
          c->setEnabled(on);
        }
      };
      if (c->Visible()) enable(b);
      if (imageOnly && c->Tag() == kImageOnlyTag) enable(false);
    } catch (const rt::Error&) {
      // A control that cannot take the state is passed over.
    }
  }
  if (b) front_->put_DrumethVersion(version_);
  front_->put_Enabled(b);
}

int32_t PdfPanel::validateWith(const std::function<void()>& copyControls) {
  focusTarget_ = nullptr;
  auto failed = [&](const rt::Error& e, forms::Control* target) {
    validateMessage_ = e.description();
    if (!target) rt::raise(-1, panelSource("Validate"), strings().load(text::InternalError));
    focusTarget_ = target;
    return e.number();
  };
  try {
    copyControls();
  } catch (const rt::Error& e) {
    return failed(e, focusFor(e.number()));
  }
  // The grid's errors use the settings' number range: they point at the grid alone.
  try {
    readHeaderRows();
  } catch (const rt::Error& e) {
    return failed(e, PDFHeaderLinks);
  }
  try {
    front_->SetupValidate();
  } catch (const rt::Error& e) {
    return failed(e, focusFor(e.number()));
  }
  validateMessage_.clear();
  return 0;
}

forms::Control* PdfPanel::sharedFocusFor(int32_t number) {
  using namespace pdfserv;
  switch (number) {
    case QOR_ERR_CONFIDENCE_THRESHOLD: return txtConfidenceThreshold;
    case QOR_ERR_AUTHOR_HEADER_LINK:
    case QOR_ERR_TITLE_HEADER_LINK:
    case QOR_ERR_SUBJECT_HEADER_LINK:
    case QOR_ERR_KEYWORD_HEADER_LINK: return PDFHeaderLinks;
    case QOR_ERR_LOW_OCR_CONFIDENCE: return chkLowOcrConfidence;
    case QOR_ERR_WORD_NOT_IN_DICTIONARY: return chkWordNotInDictionary;
    case QOR_ERR_LOW_FONT_CONFIDENCE: return chkLowFontConfidence;
    default: return nullptr;
  }
}

void PdfPanel::setValidateFocus() {
  if (!focusTarget_) rt::raise(-1, panelSource("SetValidateFocus"), strings().load(text::NoValidationFailure));
  forms::Control* target = focusTarget_;
  if (!target->canReceiveFocus()) target = focusInstead(*target);
  target->SetFocus();
}

void PdfPanel::apply(orvane::ReleaseSetupData* rd, int32_t validated) {
  if (validated != 0) rt::raise(validated, panelSource("Apply"), validateMessage_);
  if (!rd) rt::raise(rt::err::ObjectNotSet);
  front_->SetupSave(rd->CustomProperties().get(), rd->Links().get());
}

void PdfPanel::restoreDefaults() {
  front_->RestoreDefaults();
  refresh();
  // The settings object already holds the restored page content, so showing it runs
  // no page-content rule: the enabled walk runs here, as the restored content says.
  setEnabledState(front_->get_Enabled());
}

void PdfPanel::showAboutBox() {
  library()->QORAboutBox(picABoutBoxIcon->Picture().get(), kAppTitle, "4", "0", "0",
                         strings().load(text::LegalNotice));
}

// ---- The threshold box ----

double PdfPanel::numberOf(const std::string& text) { return std::round(rt::Val(text)); }

void PdfPanel::threshold_KeyPress(int16_t& keyAscii) {
  try {
    if (keyAscii >= 32 && (keyAscii < '0' || keyAscii > '9')) keyAscii = 0;
  } catch (const rt::Error& e) {
    raiseError(e.number(), "Internal error: " + e.description(), panelSource("txtConfidenceThreshold_KeyPress()"));
  }
}

void PdfPanel::threshold_Change() {
  try {
    const std::string text = txtConfidenceThreshold->Text();
    if (numberOf(text) <= 100) {
      RaiseChange();
      lastThreshold_ = text;
    } else {
      const int32_t caret = std::max(0, txtConfidenceThreshold->SelStart() - 1);
      txtConfidenceThreshold->setText(lastThreshold_);
      txtConfidenceThreshold->setSelStart(std::min<int32_t>(caret, static_cast<int32_t>(lastThreshold_.size())));
    }
  } catch (const rt::Error& e) {
    raiseError(e.number(), "Internal error: " + e.description(), panelSource("txtConfidenceThreshold_Change()"));
  }
}

void PdfPanel::threshold_KeyDown(int16_t keyCode) {
  const double n = numberOf(txtConfidenceThreshold->Text());
  if (keyCode == forms::key::Down && n > 1) {
    txtConfidenceThreshold->setText(std::to_string(static_cast<int64_t>(n) - 1));
  } else if (keyCode == forms::key::Up && n < 100) {
    txtConfidenceThreshold->setText(std::to_string(static_cast<int64_t>(n) + 1));
  }
}

void PdfPanel::threshold_LostFocus() {
  const double n = numberOf(txtConfidenceThreshold->Text());
  if (n < spnConfidenceThreshold->Min()) {
    txtConfidenceThreshold->setText("1");
  } else if (n > spnConfidenceThreshold->Max()) {
    txtConfidenceThreshold->setText("100");
  }
}

}  // namespace qorpdfctl
