#pragma once
// The standard controls of a form.
#include "platform/Button.h"
#include "platform/ComboBox.h"
#include "platform/Label.h"
#include "platform/LabeledEdit.h"
#include "platform/RadioGroup.h"
#include "platform/UpDown.h"
