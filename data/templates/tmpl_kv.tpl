<!-- Körpercheck: die Platzhalter in geschweiften Klammern füllt das Programm beim Drucken. -->
<table class="tab_std" width="100%" border="0" cellspacing="0" cellpadding="4">
  <tr class="header"><td colspan="3"><b>Körpercheck vom {TMPL_DATUM}</b></td></tr>
  <tr>
    <td valign="top" width="160">{PIC_FOTO}</td>
    <td valign="top">
      <table border="0" cellspacing="0" cellpadding="2">
        <tr><td>Name:</td><td><b>{TMPL_VORNAME} {TMPL_NAME}</b></td></tr>
        <tr><td>Geburtstag:</td><td>{TMPL_GEB} ({TMPL_ALTER})</td></tr>
        <tr><td>Geschlecht:</td><td>{TMPL_GESCHLECHT}</td></tr>
        <tr><td>Größe:</td><td>{TMPL_GROESSE}</td></tr>
        <tr><td>Gewicht laut Profil:</td><td>{TMPL_GEWICHT}</td></tr>
        <tr><td>Betreuer:</td><td>{TMPL_TRAINERNAME}</td></tr>
      </table>
    </td>
    <td valign="top" align="right">{TMPL_CHART_DIFF}</td>
  </tr>
</table>
<br>
<table border="1" cellspacing="0" cellpadding="3" style="border-collapse: collapse" bordercolor="#111111" width="100%">
  <tr class="header2"><td colspan="2"><b>Letzte Messung</b></td><td colspan="2"><b>Bewertung</b></td></tr>
  <tr><td>Körpergewicht</td><td align="right">{TMPL_LMES_GEWICHT} kg</td>
      <td>Veränderung Gewicht</td><td align="right">{TMPL_DIFF_GEWICHT}</td></tr>
  <tr><td>Körperfettanteil</td><td align="right">{TMPL_LMES_FETTANTEIL} %</td>
      <td>Körperfettanteil</td><td>{TMPL_BEWERTUNG_FETTANTEIL}</td></tr>
  <tr><td>Fettmasse</td><td align="right">{TMPL_LMES_FETT} kg</td>
      <td>Veränderung Fettmasse</td><td align="right">{TMPL_DIFF_FETT}</td></tr>
  <tr><td>Fettfreie Masse</td><td align="right">{TMPL_LMES_FETTFREI} kg</td>
      <td>BMI</td><td>{TMPL_BEWERTUNG_BMI}</td></tr>
  <tr><td>Wasseranteil</td><td align="right">{TMPL_LMES_WASSERANTEIL} %</td><td></td><td></td></tr>
  <tr><td>Körperwasser</td><td align="right">{TMPL_LMES_WASSER} kg</td><td></td><td></td></tr>
  <tr><td>BMI</td><td align="right">{TMPL_LMES_BMI}</td><td></td><td></td></tr>
</table>
<br>
<table border="0" width="100%" cellspacing="0" cellpadding="2">
  <tr class="header2"><td align="center"><b>Fettmasse und fettfreie Masse</b></td><td align="center"><b>Körperwasser</b></td></tr>
  <tr><td align="center">{TMPL_CIRCLE_FETT}</td><td align="center">{TMPL_CIRCLE_WASSER}</td></tr>
</table>
<br>
<div class="header2"><b>Verlauf</b></div>
<center>{TMPL_CHART_VERLAUF}</center>
<br>
{TMPL_TAB_VERLAUF}
<br>
<p><small>Die Bewertungen beziehen sich auf Erwachsene und ersetzen keine ärztliche Beratung.</small></p>
