object Form1: TForm1
  Left = 411
  Top = 186
  BorderIcons = [biSystemMenu]
  Caption = 'Form1'
  ClientHeight = 326
  ClientWidth = 354
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = #65325#65331#32#65328#12468#12471#12483#12463
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  Scaled = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 12
  object TrackBar1: TTrackBar
    Left = 7
    Top = 8
    Width = 232
    Height = 26
    TabOrder = 0
    OnChange = TrackBar1Change
  end
  object TrackBar2: TTrackBar
    Left = 7
    Top = 37
    Width = 232
    Height = 26
    TabOrder = 1
    OnChange = TrackBar2Change
  end
  object ComboBox1: TComboBox
    Left = 250
    Top = 8
    Width = 93
    Height = 20
    TabOrder = 2
    Text = 'ComboBox1'
    OnChange = ComboBox1Change
  end
end
