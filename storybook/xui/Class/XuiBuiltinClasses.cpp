/*
 * Runs the registration and unregistration steps of the built-in element classes from two fixed
 * tables. Each table holds plain function pointers, and the two public functions walk their table
 * from front to back, so the order of the entries is the order of the calls. Both tables name the
 * same 26 classes and have to be kept in step by hand.
 */
#include "xui/Class/XuiBuiltinClasses.h"

#include "xui/Class/XuiBackButtonClass.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiCheckboxClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiDragableContainerClass.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiFigureClass.h"
#include "xui/Class/XuiGroupClass.h"
#include "xui/Class/XuiImageClass.h"
#include "xui/Class/XuiImagePresenterClass.h"
#include "xui/Class/XuiLabelClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiNavButtonClass.h"
#include "xui/Class/XuiNineGridClass.h"
#include "xui/Class/XuiRadioButtonClass.h"
#include "xui/Class/XuiRadioGroupClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Class/XuiSoundClass.h"
#include "xui/Class/XuiSoundXAudioClass.h"
#include "xui/Class/XuiTabSceneClass.h"
#include "xui/Class/XuiTextClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Class/XuiVisualClass.h"

namespace {

// The steps are static member functions without parameters, which is why their addresses fit an
// ordinary function pointer.
typedef XUIRESULT (*ClassStep)();

// Bases come before the classes derived from them.
const ClassStep kRegisterOrder[] = {
    &Xui::XuiElement::Register,        &Xui::XuiFigure::Register,         &Xui::XuiCanvas::Register,
    &Xui::XuiControl::Register,        &Xui::XuiDragableItem::Register,   &Xui::XuiDragableContainer::Register,
    &Xui::XuiSlider::Register,         &Xui::XuiScene::Register,          &Xui::XuiImage::Register,
    &Xui::XuiImagePresenter::Register, &Xui::XuiVisual::Register,         &Xui::XuiButton::Register,
    &Xui::XuiBackButton::Register,     &Xui::XuiNavButton::Register,      &Xui::XuiGroup::Register,
    &Xui::XuiText::Register,           &Xui::XuiSound::Register,          &Xui::XuiSoundXAudio::Register,
    &Xui::XuiTextPresenter::Register,  &Xui::XuiTabScene::Register,       &Xui::XuiLabel::Register,
    &Xui::XuiCheckbox::Register,       &Xui::XuiRadioButton::Register,    &Xui::XuiRadioGroup::Register,
    &Xui::XuiMessageBox::Register,     &Xui::XuiNineGrid::Register,
};

// A list of its own, not the registration list read backwards, so a class added above must be
// entered here too. XuiBackButton, for example, leaves before its base XuiButton, and XuiButton
// before its base XuiControl.
const ClassStep kUnregisterOrder[] = {
    &Xui::XuiLabel::Unregister,         &Xui::XuiTabScene::Unregister,        &Xui::XuiTextPresenter::Unregister,
    &Xui::XuiSound::Unregister,         &Xui::XuiSoundXAudio::Unregister,     &Xui::XuiText::Unregister,
    &Xui::XuiGroup::Unregister,         &Xui::XuiNavButton::Unregister,       &Xui::XuiBackButton::Unregister,
    &Xui::XuiButton::Unregister,        &Xui::XuiVisual::Unregister,          &Xui::XuiImage::Unregister,
    &Xui::XuiImagePresenter::Unregister, &Xui::XuiScene::Unregister,          &Xui::XuiSlider::Unregister,
    &Xui::XuiDragableContainer::Unregister, &Xui::XuiDragableItem::Unregister, &Xui::XuiControl::Unregister,
    &Xui::XuiCanvas::Unregister,        &Xui::XuiFigure::Unregister,          &Xui::XuiElement::Unregister,
    &Xui::XuiCheckbox::Unregister,      &Xui::XuiRadioButton::Unregister,     &Xui::XuiRadioGroup::Unregister,
    &Xui::XuiMessageBox::Unregister,    &Xui::XuiNineGrid::Unregister,
};

}  // namespace

// The result of a step is dropped and the loop goes on, so classes derived from one that failed
// still have their own step run. A caller gets no sign of a failure.
void Xui::XuiRegisterBuiltinClasses()
{
    for (ClassStep step : kRegisterOrder)
        step();
}

// As with registration, results are dropped, so one failing step does not keep the later classes
// from being unregistered.
void Xui::XuiUnregisterBuiltinClasses()
{
    for (ClassStep step : kUnregisterOrder)
        step();
}
