// Eating food: the snake keeps its tail, scores, may win a life, and the next food appears.
#include "app/tform1.h"

#include "support/intparse.h"
#include "support/label.h"
#include "support/ticktimer.h"

#include <QCheckBox>

void TForm1::drawblue() {
    paintcell(ListBox1.oldestx(), ListBox1.oldesty());
    const int score = StrToInt(Label2->text()) + 1;
    Label2->setText(IntToStr(score));
    if (score % 10 == 0)
        Label4->setText(IntToStr(StrToInt(Label4->text()) + 1));
    paintrandomemptycell(clBlue);
    if (!CheckBox1->isChecked())
        Timer1->setInterval(Timer1->interval() == 20 ? 600 : Timer1->interval() - 20);
}
