#pragma once

#include "core/review/collections_done.h"
#include "quarvo/app/base_window.h"

#include <QList>

#include <array>

class QButtonGroup;
class QTableWidget;

namespace quarvo {

class CaixaPesquisa;
class CampoData;
struct Contexto;

// "Coletas do dia": the day's records per collector, printed.
class TfRelColetasdodia : public T_FPai {
    Q_OBJECT
public:
    explicit TfRelColetasdodia(Contexto& contexto, QWidget* pai = nullptr);
    void Relatorio();
    CampoData* edDia;

private:
    Contexto& contexto_;
};

// "Coletas realizadas": the collections of a period; a double click opens
// the review screen on one of them.
class TfRelColetasRealizadas : public T_FPai {
    Q_OBJECT
public:
    explicit TfRelColetasRealizadas(Contexto& contexto, QWidget* pai = nullptr);
    void Visualizar();
    void AbrirColeta(int linha);
    const QList<ColetaRealizada>& coletas() const { return coletas_; }

    CampoData* edInicio;
    CampoData* edFim;
    CaixaPesquisa* edColetor;
    QTableWidget* grade;

private:
    Contexto& contexto_;
    QList<ColetaRealizada> coletas_;
};

// "Coletas por período": the review screen on a period, an option and
// single-value filters.
class TfRelColetasPeriodo : public T_FPai {
    Q_OBJECT
public:
    explicit TfRelColetasPeriodo(Contexto& contexto, QWidget* pai = nullptr);
    void Relatorio();

    CampoData* edInicio;
    CampoData* edFim;
    // Coletor, Apontador, Motorista/operador, Operação, Veículo,
    // Equipamento de carga, Objeto de custo, Local, Tipo de abastecimento,
    // Compartimento, Tipo de material, Tipo de mapeamento.
    std::array<CaixaPesquisa*, 12> filtros;
    QButtonGroup* opcoes;

private:
    Contexto& contexto_;
};

// "Mapeamentos de ocorrências": the answers to one occurrence prompt.
class TfRelOcorrencia : public T_FPai {
    Q_OBJECT
public:
    explicit TfRelOcorrencia(Contexto& contexto, QWidget* pai = nullptr);
    void Relatorio();

    CaixaPesquisa* edOcorrencia;
    CampoData* edInicio;
    CampoData* edFim;

private:
    Contexto& contexto_;
};

} // namespace quarvo
