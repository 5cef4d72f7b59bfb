/*
 * Holds a dense matrix as a vector of row vectors plus a parallel array of raw row pointers, so
 * callers can index it as m[row][col] or pass data() to code that wants T**. Every constructor,
 * copy, transpose and assignment ends with the pointer array matching the current rows, and
 * updateRowData must run after anything replaces rowData_. The matrix product allocates a new
 * result. The pointer-based multiply mixes channel signals into caller-owned outputs without
 * allocating.
 */
#pragma once

// Small dense row-major matrices: mixing matrices and rotations. Construction allocates;
// the signal mixing multiply does not.

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace talm {

template <typename T>
class Matrix {
public:
    Matrix() = default;

    // Every row starts as a copy of a columns-long vector of fill, so a 2 x 3 matrix with fill 7
    // holds six 7s; the row pointers can only be taken once rowData_ exists.
    Matrix(std::size_t rows, std::size_t columns, T fill = T(0))
        : rows_(rows), columns_(columns), rowData_(rows, std::vector<T>(columns, fill))
    {
        updateRowData();
    }

    // The column count is taken from the first row.
    explicit Matrix(std::vector<std::vector<T>> rows) : rowData_(std::move(rows))
    {
        rows_ = rowData_.size();
        columns_ = rows_ == 0 ? 0 : rowData_.front().size();
        // Shorter rows are padded with zeros and longer rows are cut by resize, so {{1,2},{3}}
        // becomes {{1,2},{3,0}}.
        for (auto& row : rowData_)
            row.resize(columns_, T(0));
        updateRowData();
    }

    Matrix(std::initializer_list<std::initializer_list<T>> rows)
        : Matrix(std::vector<std::vector<T>>(rows.begin(), rows.end()))
    {}

    // The copy takes pointers into its own rows; copying rowPointers_ instead would make both
    // matrices write into the source's rows.
    Matrix(const Matrix& other) : rows_(other.rows_), columns_(other.columns_), rowData_(other.rowData_)
    {
        updateRowData();
    }
    // Moving the outer vector leaves each inner row buffer where it was, so the moved pointer
    // array stays valid for the new owner; the source is left 0 x 0.
    Matrix(Matrix&& other) noexcept
        : rows_(other.rows_), columns_(other.columns_), rowPointers_(std::move(other.rowPointers_)),
          rowData_(std::move(other.rowData_))
    {
        other.rows_ = other.columns_ = 0;
    }
    // Takes the argument by value, so copy and move assignment both go through the constructors
    // above and then swap; each swapped pointer array still refers to the rows it came with.
    Matrix& operator=(Matrix other) noexcept
    {
        std::swap(rows_, other.rows_);
        std::swap(columns_, other.columns_);
        std::swap(rowPointers_, other.rowPointers_);
        std::swap(rowData_, other.rowData_);
        return *this;
    }

    // Returns the raw row pointer; neither the row nor the later column index is bounds-checked.
    T* operator[](std::size_t row) { return rowPointers_[row]; }
    const T* operator[](std::size_t row) const { return rowPointers_[row]; }
    std::size_t getNumRows() const { return rows_; }
    std::size_t getNumColumns() const { return columns_; }
    auto begin() { return rowData_.begin(); }
    auto end() { return rowData_.end(); }
    auto begin() const { return rowData_.begin(); }
    auto end() const { return rowData_.end(); }
    // Exposes the row-pointer array in the layout the signal multiply takes for its inputs and
    // outputs.
    T** data() { return rowPointers_.data(); }
    const T* const* data() const { return rowPointers_.data(); }

    // Rebuilds the row pointers after the rows were replaced.
    void updateRowData()
    {
        rowPointers_.resize(rowData_.size());
        for (std::size_t i = 0; i < rowData_.size(); ++i)
            rowPointers_[i] = rowData_[i].data();
    }

    // result[i][k] = sum_j this[i][j] * other[j][k] * scale; columns beyond other's rows are ignored.
    Matrix multiply(const Matrix& other, T scale = T(1)) const
    {
        Matrix result(rows_, other.columns_, T(0));
        // The inner dimension is the smaller of columns_ and other.rows_, so mismatched shapes
        // never read past either matrix.
        const std::size_t inner = columns_ < other.rows_ ? columns_ : other.rows_;
        for (std::size_t i = 0; i < rows_; ++i)
            for (std::size_t k = 0; k < other.columns_; ++k) {
                T sum = T(0);
                for (std::size_t j = 0; j < inner; ++j)
                    sum += rowData_[i][j] * other.rowData_[j][k] * scale;
                result.rowData_[i][k] = sum;
            }
        return result;
    }

    // Mixing over signals: outputs[i][s] += this[i][j] * inputs[j][s] * gain. Accumulates;
    // clear the outputs first for a plain product. Allocation-free.
    void multiply(const T* const* inputs, std::size_t sampleCount, T** outputs, T gain = T(1)) const
    {
        // Row i is one output channel and column j one input channel, so inputs needs columns_
        // pointers and outputs rows_ pointers, each with at least sampleCount samples.
        for (std::size_t i = 0; i < rows_; ++i) {
            T* out = outputs[i];
            for (std::size_t j = 0; j < columns_; ++j) {
                // The gain is folded into the coefficient once per input, not per sample: with
                // {{1, 0.5}}, gain 2 and inputs {1,2} and {4,4}, output sample 0 gains 2*1 + 1*4 =
                // 6.
                const T factor = rowData_[i][j] * gain;
                const T* in = inputs[j];
                for (std::size_t s = 0; s < sampleCount; ++s)
                    out[s] += factor * in[s];
            }
        }
    }

    void transpose()
    {
        // Builds the columns_ x rows_ result in new storage; after it is moved in, the old row
        // pointers are stale and must be rebuilt.
        std::vector<std::vector<T>> transposed(columns_, std::vector<T>(rows_));
        for (std::size_t i = 0; i < rows_; ++i)
            for (std::size_t j = 0; j < columns_; ++j)
                transposed[j][i] = rowData_[i][j];
        rowData_ = std::move(transposed);
        std::swap(rows_, columns_);
        updateRowData();
    }

    // Square, exactly 1 on the diagonal and exactly 0 elsewhere; 0 x 0 counts.
    bool isIdentity() const
    {
        if (rows_ != columns_)
            return false;
        for (std::size_t i = 0; i < rows_; ++i)
            for (std::size_t j = 0; j < columns_; ++j)
                if (rowData_[i][j] != (i == j ? T(1) : T(0)))
                    return false;
        return true;
    }

private:
    std::size_t rows_ = 0;
    std::size_t columns_ = 0;
    // rowPointers_[i] holds rowData_[i].data() and goes stale whenever a row vector is replaced or
    // reallocated; rows_ and columns_ mirror the shape of rowData_.
    std::vector<T*> rowPointers_;
    std::vector<std::vector<T>> rowData_;
};

} // namespace talm
