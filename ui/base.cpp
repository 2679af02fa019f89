#include "base.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis_limits.h"
#include "base_options_host.h"
#include "cursor_readout.h"
#include "etched_frame.h"
#include "faces.h"
#include "filled_shape.h"
#include "frm_options.h"
#include "gauge_widget.h"
#include "key_commands.h"
#include "main_window_layout.h"
#include "reconfigure.h"
#include "slice_count_label.h"
#include "slider_widget.h"
#include "surface_view.h"
#include "trace_colours.h"
#include "view_range.h"
#include "version.h"
#include "window_functions.h"

namespace {

constexpr uint32_t WindowGrey = 0x808080;
constexpr uint32_t LightGrey = 0xE0E0E0;
constexpr uint32_t EngraveDark = 0x404040;
constexpr uint32_t LedIdle = 0x000080;
constexpr uint32_t AvgLabelColor = 0x0000C0;
constexpr uint32_t FreeLabelColor = 0xFF0000;

double DotsPerInchOr(double dotsPerInch) {
  return dotsPerInch > 0 ? dotsPerInch : QGuiApplication::primaryScreen()->logicalDotsPerInch();
}

// The names of the numbers, for a list.
template <size_t Count>
std::array<std::string, Count> NumberNames(const std::array<int, Count>& numbers) {
  std::array<std::string, Count> names;
  for (size_t i = 0; i < Count; ++i) names[i] = std::to_string(numbers[i]);
  return names;
}

void SetBackground(QWidget* widget, uint32_t bgr) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColorFromBgr(bgr));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void SetTextColor(QWidget* widget, uint32_t bgr) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, ColorFromBgr(bgr));
  widget->setPalette(palette);
}

void SetListBackground(QComboBox* list) {
  QPalette palette = list->palette();
  palette.setColor(QPalette::Base, ColorFromBgr(LightGrey));
  palette.setColor(QPalette::Button, ColorFromBgr(LightGrey));
  list->setPalette(palette);
}

// Fills a list without running its handler; the first entry is then current.
template <typename Names>
void FillList(QComboBox* list, const Names& names) {
  const QSignalBlocker blocker(list);
  list->clear();
  for (const auto& name : names)
    list->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

// Leaves a list without a selection, quietly, so that selecting its first entry afterwards is a
// change and runs the list's handler.
void Unselect(QComboBox* list) {
  const QSignalBlocker blocker(list);
  list->setCurrentIndex(-1);
}

}  // namespace

Base::Base(Platform& platform, double dotsPerInch)
    : Picture(PlotLayoutAt(DotsPerInchOr(dotsPerInch))),
      m_platform(platform),
      m_dotsPerInch(DotsPerInchOr(dotsPerInch)),
      m_endProgram([] {
        std::fflush(nullptr);
        std::_Exit(0);
      }) {
  BuildLayout();
  LoadControlProperties();
  ConnectControls();
  qApp->installEventFilter(this);
  StartUp();
}

Base::~Base() = default;

int Base::Px(int twips) const {
  return PixelsOfTwips(twips, m_dotsPerInch);
}

void Base::BuildLayout() {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(Px(8085), Px(5490));
  SetBackground(this, WindowGrey);
  setFont(WidgetFont(WindowFace, m_dotsPerInch));
  setFocusPolicy(Qt::StrongFocus);
  BuildPlot();
  BuildPositionFrame();
  BuildStartFrame();
  BuildProgressFrame();
  BuildAnalysisFrame();
  BuildTraceFrame();
  BuildDeviceFrame();
  BuildCommandFrame();
}

void Base::BuildPlot() {
  const PlotLayout& layout = Picture.Layout();
  AxisLabelView = new SurfaceView(AxisLabelSurface, this);
  AxisLabelView->setGeometry(Px(30), Px(30), layout.axisLabelWidth, layout.axisLabelHeight);
  ScopeView = new SurfaceView(ScopeSurface, AxisLabelView);
  ScopeView->setGeometry(QRect(layout.scopeTopLeft, QSize(layout.scopeWidth, layout.scopeHeight)));
  ScopeView->setCursor(Qt::CrossCursor);
  // The live readout follows the pointer with no button held.
  ScopeView->setMouseTracking(true);
  ScopeView->SetAcceptsFileDrops([this] { return AcceptsFileDrop(); });
  LblAvgnam = new QLabel(QStringLiteral("Slices:"), ScopeView);
  LblAvgnam->setGeometry(QRect(layout.slicesCaptionAt, QSize(Px(435), Px(165))));
  LblAvgnum = new SliceCountLabel(ScopeView);
  // Fixed out to the plot's right edge, which clips it anyway: a new count is then neither
  // measured nor laid out, and the transparent, left-aligned label shows as one that grows
  // with its text.
  LblAvgnum->move(layout.sliceCountAt);
  LblAvgnum->setFixedSize(std::max(Px(45), ScopeView->width() - layout.sliceCountAt.x()), Px(165));
  LblAvgnum->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (QLabel* label : {LblAvgnam, LblAvgnum}) {
    label->setFont(WidgetFont(SmallLabelFace, m_dotsPerInch));
    label->hide();
  }
}

void Base::BuildPositionFrame() {
  Frame4 = new EtchedFrame(QStringLiteral("Position"), this);
  Frame4->setGeometry(Px(60), Px(4170), Px(885), Px(885));
  Shape1 = new FilledShape(LightGrey, Frame4);
  Shape1->setGeometry(Px(60), Px(210), Px(765), Px(615));
  const auto label = [this](const QString& text, int left, int top, int width, int height) {
    auto* result = new QLabel(text, Frame4);
    result->setGeometry(Px(left), Px(top), Px(width), Px(height));
    SetBackground(result, LightGrey);
    result->setToolTip(ReadoutToolTip(QString()));
    return result;
  };
  XLab = label(QStringLiteral("X"), 120, 240, 135, 195);
  xPos = label(QString(), 300, 240, 465, 165);
  LblYAvg = label(QStringLiteral("Y"), 120, 420, 135, 195);
  AyPos = label(QString(), 300, 420, 465, 165);
  LblYFree = label(QStringLiteral("Y"), 120, 600, 135, 195);
  yPos = label(QString(), 300, 600, 465, 165);
  SetTextColor(LblYAvg, AvgLabelColor);
  SetTextColor(LblYFree, FreeLabelColor);
  Frame4->setToolTip(ReadoutToolTip(QString()));
}

void Base::BuildStartFrame() {
  Frame3 = new EtchedFrame(QString(), this);
  Frame3->setGeometry(Px(990), Px(4170), Px(1005), Px(1275));
  OnLED = new FilledShape(LedIdle, Frame3);
  OnLED->setGeometry(Px(60), Px(150), Px(885), Px(255));
  StartButton = new QPushButton(QStringLiteral("Start"), Frame3);
  StartButton->setGeometry(Px(60), Px(500), Px(900), Px(340));
  StartButton->setToolTip(QStringLiteral("Key: <space>"));
  // Each separator: a dark line with a two-pixel light line under it.
  const auto engrave = [this](FilledShape*& dark, FilledShape*& light, int topTwips) {
    dark = new FilledShape(EngraveDark, Frame3);
    dark->setGeometry(Px(60), Px(topTwips), Px(885), 1);
    light = new FilledShape(LightGrey, Frame3);
    light->setGeometry(Px(60), Px(topTwips) + 1, Px(885), 2);
  };
  engrave(Line1, Line2, 450);
  engrave(Line3, Line4, 870);
  CmdFile = new QPushButton(QStringLiteral("File..."), this);
  CmdFile->setGeometry(Px(1050), Px(5070), Px(900), Px(315));
  CmdFile->setToolTip(QStringLiteral("key: w"));
}

void Base::BuildProgressFrame() {
  Frame5 = new EtchedFrame(QString(), this);
  Frame5->setGeometry(Px(60), Px(4980), Px(885), Px(465));
  Gauge1 = new GaugeWidget(Frame5);
  Gauge1->setGeometry(Px(60), Px(150), Px(765), Px(255));
  Gauge1->hide();
  Sps = new QLabel(Frame5);
  Sps->setGeometry(Px(30), Px(210), Px(825), Px(165));
  Sps->setAlignment(Qt::AlignCenter);
  Sps->setFont(WidgetFont(SliceRateFace, m_dotsPerInch));
}

void Base::BuildAnalysisFrame() {
  Frame2 = new EtchedFrame(QString(), this);
  Frame2->setGeometry(Px(2040), Px(4170), Px(2985), Px(1275));
  const auto label = [this](const QString& text, int left, int top, int width, int height) {
    auto* result = new QLabel(text, Frame2);
    result->setGeometry(Px(left), Px(top), Px(width), Px(height));
    return result;
  };
  const auto list = [this](int left, int width) {
    auto* result = new QComboBox(Frame2);
    result->setGeometry(Px(left), Px(390), Px(width), Px(315));
    SetListBackground(result);
    result->setFont(WidgetFont(ListFace, m_dotsPerInch));
    return result;
  };
  Label1 = label(QStringLiteral("Window Type"), 120, 180, 1065, 255);
  CmbWindowType = list(60, 1125);
  Label3 = label(QStringLiteral("FFT Size"), 1290, 180, 705, 255);
  CmbWindowSize = list(1230, 825);
  Label5 = label(QStringLiteral("Sample Rt."), 2130, 180, 825, 225);
  CmbSampleRate = list(2100, 825);
  LblSlide = label(QStringLiteral("Y Scale"), 180, 750, 555, 195);
  Label4 = label(QStringLiteral("X Range"), 90, 990, 645, 225);
  for (QLabel* right : {LblSlide, Label4}) right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Slider = new SliderWidget(m_platform.random, Frame2);
  Slider->setGeometry(Px(780), Px(750), Px(2145), Px(195));
  XSlider = new SliderWidget(m_platform.random, Frame2);
  XSlider->setGeometry(Px(780), Px(1020), Px(2145), Px(195));
}

void Base::BuildTraceFrame() {
  Frame1 = new EtchedFrame(QString(), this);
  Frame1->setGeometry(Px(5070), Px(4170), Px(2985), Px(375));
  ChkAvg = new QCheckBox(QStringLiteral("Long Term Average"), Frame1);
  ChkAvg->setGeometry(Px(120), Px(130), Px(1725), Px(195));
  ChkAvg->setToolTip(QStringLiteral("key: a"));
  ChkFree = new QCheckBox(QStringLiteral("Free Run"), Frame1);
  ChkFree->setGeometry(Px(1920), Px(130), Px(1005), Px(195));
  // The device frame overlaps this frame's bottom; opaque boxes hide its edge under them.
  for (QCheckBox* box : {ChkAvg, ChkFree}) box->setAutoFillBackground(true);
}

void Base::BuildDeviceFrame() {
  Frame6 = new EtchedFrame(QString(), this);
  Frame6->setGeometry(Px(5070), Px(4470), Px(2985), Px(525));
  DevicesBox = new QComboBox(Frame6);
  DevicesBox->setGeometry(Px(60), Px(150), Px(2865), Px(315));
  SetListBackground(DevicesBox);
}

void Base::BuildCommandFrame() {
  Frame7 = new EtchedFrame(QString(), this);
  Frame7->setGeometry(Px(5070), Px(4920), Px(2985), Px(525));
  const auto button = [this](const QString& caption, int left, const QString& tip) {
    auto* result = new QPushButton(caption, Frame7);
    result->setGeometry(Px(left), Px(155), Px(710), Px(330));
    if (!tip.isEmpty()) result->setToolTip(tip);
    return result;
  };
  CmdCapture = button(QStringLiteral("Capture"), 60, QStringLiteral("key: c"));
  CmdOptions = button(QStringLiteral("Options"), 780, QStringLiteral("key: o"));
  CmdAbout = button(QStringLiteral("About"), 1500, QString());
  CmdExit = button(QStringLiteral("Exit"), 2220, QStringLiteral("key: /"));
  // The File button lies over the start frame, and the trace frame's check boxes over the top
  // of the device frame.
  CmdFile->raise();
  Frame1->raise();
}

void Base::LoadControlProperties() {
  const auto bags = LoadMainWindowLayout();
  Slider->LoadProperties(bags.at(QStringLiteral("Slider")));
  XSlider->LoadProperties(bags.at(QStringLiteral("XSlider")));
  Gauge1->ReadProperties(bags.at(QStringLiteral("Gauge1")));
}

void Base::ConnectControls() {
  connect(ChkFree, &QCheckBox::toggled, this, &Base::OnChkFreeClick);
  connect(ChkAvg, &QCheckBox::toggled, this, &Base::OnChkAvgClick);
  connect(XSlider, &SliderWidget::Click, this, &Base::OnXSliderClick);
  connect(Slider, &SliderWidget::Click, this, &Base::OnSliderClick);
  connect(CmbWindowType, &QComboBox::currentIndexChanged, this, &Base::OnCmbWindowTypeClick);
  connect(CmbWindowSize, &QComboBox::currentIndexChanged, this, &Base::OnCmbWindowSizeClick);
  connect(CmbSampleRate, &QComboBox::currentIndexChanged, this, &Base::OnCmbSampleRateClick);
  connect(DevicesBox, &QComboBox::currentIndexChanged, this, &Base::OnDevicesBoxClick);
  connect(StartButton, &QPushButton::clicked, this, &Base::OnStartButtonClick);
  connect(CmdFile, &QPushButton::clicked, this, &Base::OnCmdFileClick);
  connect(CmdCapture, &QPushButton::clicked, this, &Base::OnCmdCaptureClick);
  connect(CmdOptions, &QPushButton::clicked, this, &Base::OnCmdOptionsClick);
  connect(CmdAbout, &QPushButton::clicked, this, &Base::OnCmdAboutClick);
  connect(CmdExit, &QPushButton::clicked, this, &Base::OnCmdExitClick);
  for (QPushButton* button : {StartButton, CmdFile, CmdOptions, CmdAbout, CmdCapture, CmdExit})
    connect(button, &QPushButton::released, this, [this] { setFocus(); });
  connect(ScopeView, &SurfaceView::MousePressed, this, &Base::OnScopeMousePressed);
  connect(ScopeView, &SurfaceView::MouseMoved, this, &Base::OnScopeMouseMoved);
  connect(ScopeView, &SurfaceView::FilesDropped, this, &Base::OnScopeFilesDropped);
}

void Base::StartUp() {
  setWindowTitle(QStringLiteral("Kestrava  %1.%2").arg(VersionMajor).arg(VersionMinor));
  State.ScopeHeight = ScopeSurface.Height();
  State.ScopeWidth = ScopeSurface.Width();
  State.WindowSize = StartUpDefault::WindowSize;
  State.SampleRate = StartUpDefault::SampleRate;
  AllocateBuffers(State);
  State.FreeColor = StartUpDefault::FreeColor;
  State.AvgColor = StartUpDefault::AvgColor;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  move(screen.center() - rect().center());
  show();
  InitDevices();
  ChkFree->setChecked(true);
  ApplyFreeRun();
  Slider->SetBarCurrentValue(StartUpDefault::VerticalScale);
  ApplyLongTermAvg();
  BitBlt(ScopeSurface, 0, 0, State.ScopeWidth, State.ScopeHeight, Grid, 0, 0, RasterOp::SrcCopy);
  ScopeView->update();
  FillOptionsLists();
  FillAnalysisLists();
  CmbWindowType->setCurrentIndex(0);
  CmbWindowSize->setCurrentIndex(0);
  CmbSampleRate->setCurrentIndex(0);
}

void Base::FillOptionsLists() {
  OptionsForm = new FrmOptions(this);
  OptionsForm->SetHost(std::make_unique<BaseOptionsHost>(*this));
  std::array<std::string_view, TraceColours.size()> colourNames;
  for (size_t i = 0; i < TraceColours.size(); ++i) colourNames[i] = TraceColours[i].name;
  FillList(OptionsForm->CmbFreeColor, colourNames);
  FillList(OptionsForm->CmbAvgColor, colourNames);
  FillList(OptionsForm->CmbGrid, GridStyleNames);
  OptionsForm->CmbFreeColor->setCurrentText(QStringLiteral("Blue"));
  OptionsForm->CmbAvgColor->setCurrentText(QStringLiteral("Red"));
  OptionsForm->CmbGrid->setCurrentText(QStringLiteral("Solid"));
}

void Base::FillAnalysisLists() {
  FillList(CmbWindowType, WindowTypeNames());
  FillList(CmbWindowSize, NumberNames(FftSizes));
  FillList(CmbSampleRate, NumberNames(SampleRates));
  for (QComboBox* list : {CmbWindowType, CmbWindowSize, CmbSampleRate}) Unselect(list);
}

void Base::Plotter() {
  const ScopeChange changed = Picture.DrawFrame(State);
  if (State.LongTermAvg) {
    const QString& count = Picture.ShownCount();
    if (LblAvgnum->text() != count) LblAvgnum->setText(count);
  }
  ScopeView->update(changed.x, changed.y, changed.width, changed.height);
}

void Base::Reconfigure() {
  ResetBuffersAndScale(State, Plot);
  XSlider->SetBarCurrentValue(StartUpDefault::XRange);
  XSlider->SetBarCVMax(XRangeMaximum(State.WindowSize, State.ScopeWidth));
  XSlider->SetBarBigChange(XRangeBigStep(State.WindowSize, State.SampleRate));
  ResizeFrequencySurfaces(State, Plot);
  ComputeWindow(State, CmbWindowType->currentText().toStdString(), State.WindowSize);
  OnXSliderClick();
  OnSliderClick();
  BitBlt(ScopeSurface, 0, 0, State.ScopeWidth, State.ScopeHeight, Grid, State.FirstBin, 0,
         RasterOp::SrcCopy);
  ScopeView->update();
}

void Base::ApplyFreeRun() {
  State.FreeRun = ChkFree->isChecked();
  yPos->setVisible(State.FreeRun);
}

void Base::ApplyLongTermAvg() {
  State.LongTermAvg = ChkAvg->isChecked();
  for (QWidget* widget : {static_cast<QWidget*>(LblAvgnum), static_cast<QWidget*>(LblAvgnam),
                          static_cast<QWidget*>(AyPos)})
    widget->setVisible(State.LongTermAvg);
}

void Base::OnChkFreeClick() {
  ApplyFreeRun();
  Plotter();
  setFocus();
}

void Base::OnChkAvgClick() {
  ApplyLongTermAvg();
  Plotter();
  setFocus();
}

void Base::OnXSliderClick() {
  UpdateXRange(State, Plot, XSlider->BarCurrentValue(), Slider->BarCurrentValue());
  AxisLabelView->update();
  Plotter();
}

void Base::OnSliderClick() {
  UpdateVerticalScale(State, Plot, Slider->BarCurrentValue());
  AxisLabelView->update();
  Plotter();
}

void Base::OnCmbWindowTypeClick() {
  ComputeWindow(State, CmbWindowType->currentText().toStdString(), State.WindowSize);
  setFocus();
}

void Base::OnCmbWindowSizeClick() {
  State.WindowSize = CmbWindowSize->currentText().toInt();
  Reconfigure();
  setFocus();
}

void Base::OnCmbSampleRateClick() {
  State.SampleRate = CmbSampleRate->currentText().toInt();
  Reconfigure();
  setFocus();
}

void Base::OnCmdExitClick() {
  CloseLiveSources();
  m_endProgram();
}

void Base::closeEvent(QCloseEvent* event) {
  if (State.WaveInHandle == 0) {
    event->accept();
    // Like Exit, so that the lab hardware is not left claimed.
    CloseLiveSources();
    m_endProgram();
    return;
  }
  CloseSoundCardInput();
  event->ignore();
  // The capture loop is still on the stack; it ends at its next test, and the retry, run from
  // its event processing, finds the device closed.
  if (State.WaveLoopActive) QTimer::singleShot(10, this, &QWidget::close);
}

bool Base::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  // An open drop-down list is a window of its own, but its keys belong to this window too:
  // the list closes, as it would when the focus leaves its box, and takes no key.
  auto* const list = qobject_cast<QComboBox*>(widget->window()->parentWidget());
  const bool inOpenList =
      widget->window()->windowType() == Qt::Popup && list != nullptr && list->window() == this;
  if (widget->window() != this && !inOpenList) return false;
  if (inOpenList) list->hidePopup();
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    KeyDown(key->key(), key->text(), key->nativeScanCode(), key->modifiers());
  }
  return true;
}

void Base::KeyDown(int qtKey, const QString& text, uint32_t nativeScanCode,
                   Qt::KeyboardModifiers modifiers) {
  RunKeyCommand(qtKey, text, nativeScanCode, modifiers);
  AxisLabelView->setFocus();
}

void Base::ToggleCheckBox(QCheckBox* box) {
  if (box->isEnabled()) box->setChecked(!box->isChecked());
}

void Base::RunKeyCommand(int qtKey, const QString& text, uint32_t nativeScanCode,
                         Qt::KeyboardModifiers modifiers) {
  // A command whose control is disabled is refused from its key as from its button.
  const auto run = [](QWidget* control, auto&& command) {
    if (control->isEnabled()) command();
  };
  switch (CommandForKey(qtKey, text, nativeScanCode, modifiers)) {
    case KeyCommand::StartStop:
      return run(StartButton, [this] { OnStartButtonClick(); });
    case KeyCommand::ToggleAverage:
      return ToggleCheckBox(ChkAvg);
    case KeyCommand::ToggleFreeRun:
      return ToggleCheckBox(ChkFree);
    case KeyCommand::Options:
      return run(CmdOptions, [this] { OnCmdOptionsClick(); });
    case KeyCommand::Capture:
      return run(CmdCapture, [this] { OnCmdCaptureClick(); });
    case KeyCommand::OpenFile:
      return run(CmdFile, [this] { OnFileKey(); });
    case KeyCommand::WiderScale:
      return Slider->SetBarCurrentValue(Slider->BarCurrentValue() + Slider->BarSmallChange());
    case KeyCommand::NarrowerScale:
      return Slider->SetBarCurrentValue(Slider->BarCurrentValue() - Slider->BarSmallChange());
    case KeyCommand::RangeLeft:
      XSlider->SetBarCurrentValue(XSlider->BarCurrentValue() - XSlider->BarBigChange());
      return OnXSliderClick();
    case KeyCommand::RangeRight:
      XSlider->SetBarCurrentValue(XSlider->BarCurrentValue() + XSlider->BarBigChange());
      return OnXSliderClick();
    case KeyCommand::Exit:
      return run(CmdExit, [this] { OnCmdExitClick(); });
    case KeyCommand::TogglePeakHold:
      return OnPeakHoldKey();
    case KeyCommand::FreezeReference:
      return OnFreezeReferenceKey();
    case KeyCommand::ClearReference:
      return OnClearReferenceKey();
    case KeyCommand::None:
      return;
  }
}
