/*
 * An example protocol: the entry block resets the threshold porog to 90, prints a line and
 * activates one block with a 10-second period; that block sleeps 10 seconds, sets the SpO2
 * interval and calls the doctor while SpO2 is below the threshold.
 */
#include "stdafx.h"
#include "TranslateQ.h"
extern "C" const char* PASCAL EXPORT GetAlgName(){static char s[]="Пример протокола: контроль SpO2";return s;}
//пример протокола: контроль spo2
double porog=90;
extern "C" int PASCAL EXPORT vkhod()
{porog=90;CString VSetText;
CHK_TOTAL_STOP
  Output("Контроль SpO2 каждые 10 секунд");
CHK_TOTAL_STOP
  ActivateBlock((int (__cdecl*)())kontroljl_spo2,10,"контроль_спо2",0);
  WaitThreadsEnd();
return 0;
}
extern "C" int PASCAL EXPORT kontroljl_spo2()
{FSleep(10);CString VSetText;
CHK_TOTAL_STOP
  SetInterval(SPO2,10);
  if(vSpO2<porog){
CHK_TOTAL_STOP
    CallDoctor("SpO2 ниже "+ToString(porog)+"%",60);
  }
  return 0;
}
